/*
 * Turns a modulator's raw bytes into readable text: names for destinations and shapes,
 * percentages, times and rates. modulator_cell_texts makes the cells of one group, choosing the
 * envelope or LFO reading by the group's number. modulator_destination_legend lists the codes
 * through the same name lookup as the cells, so the two agree. The functions keep no state between
 * calls.
 */
#include "ui/modulator_readings.h"

#include <array>

#include "synth/engine_tables.h"
#include "synth/voice_mod_filter_stage.h"
#include "ui/decoded_readings.h"
#include "ui/printf_text.h"

namespace kilnmoth {

namespace {

constexpr int ENV_1 = 0;  // always the amplitude envelope: its destination and amount are not read
constexpr int FIRST_LFO = 2;

// What engine inputs X and Y drive, by engine; the sampler, MIDI out and drum kit ignore them.
constexpr std::array<std::array<std::string_view, 2>, NUM_ENGINES> ENGINE_INPUT_NAMES = {{
    {"PW", "WT SCAN"},     // wave: pulse width, wavetable scan
    {"FEEDBK", "INDEX"},   // FM: operator 4 feedback, modulation index
    {"TIMBRE", "COLOR"},   // macro
    {"SPREAD", "SUB"},     // detune: spread, sub oscillator level
    {"UNUSED", "UNUSED"},  // sampler
    {"UNUSED", "UNUSED"},  // MIDI out
    {"UNUSED", "UNUSED"},  // drum kit
}};

constexpr std::array<std::string_view, 4> LFO_SHAPE_NAMES = {"SINE", "TRI", "SAW", "SQUARE"};

float unit(uint8_t b) {
    return static_cast<float>(b) / 255.0f;
}

// "13ms" below a second, "1.21s" from there.
std::string seconds_text(float s) {
    return s < 1.0f ? printf_text("%dms", static_cast<int>(s * 1000.0f + 0.5f)) : printf_text("%.2fs", s);
}

// The high nibble is sustain, capped at 90%; the low nibble is release on a squared curve. 0x84
// gives 8/15 = 53% and (4/15) squared x 1.5 + 0.01 = 0.117 s, so "S53% R117ms"; 0xF0 reads S90%.
std::string envelope_release_sustain(uint8_t b) {
    const float r = static_cast<float>(b & 0x0F) / 15.0f;
    const int sustain = static_cast<int>(std::min(static_cast<float>(b >> 4) / 15.0f, 0.9f) * 100.0f + 0.5f);
    return printf_text("S%d%% R", sustain) + seconds_text(r * r * 1.5f + 0.01f);
}

}  // namespace

std::string_view modulator_destination_name(uint8_t destination, uint8_t engine) {
    // The modulo keeps an engine byte past the table inside it. The names are string literals, so
    // the returned view stays valid after the call.
    const auto& inputs = ENGINE_INPUT_NAMES[engine % NUM_ENGINES];
    switch (destination) {
        case MOD_DEST_AMPLITUDE:
            return "AMP";
        case MOD_DEST_CUTOFF:
            return "CUTOFF";
        case MOD_DEST_PITCH:
            return "PITCH";
        case MOD_DEST_X:
            return inputs[0];
        case MOD_DEST_Y:
            return inputs[1];
        case MOD_DEST_PAN:
            return "PAN";
        default:
            return "OFF";
    }
}

std::array<std::string, MODULATOR_BYTES> modulator_cell_texts(const ModulatorGroup& g, int group,
                                                              uint8_t engine) {
    std::array<std::string, MODULATOR_BYTES> cells;
    if (group == ENV_1) {
        cells[0] = byte_with_reading(g[0], "AMP ENV");
        cells[1] = byte_with_reading(g[1], "FIXED");
    } else {
        cells[0] = byte_with_reading(g[0], modulator_destination_name(g[0], engine));
        cells[1] =
            byte_with_reading(g[1], printf_text("+%d%%", static_cast<int>(unit(g[1]) * 100.0f + 0.5f)));
    }
    if (group < FIRST_LFO) {
        // Squaring gives short times more of the byte's range, and the added constant keeps them
        // above zero: 128 in g[2] gives 0.502 squared x 1.2 + 0.001 = 303 ms, and 255 gives 1.20
        // s.
        const float a = unit(g[2]), d = unit(g[3]);
        cells[2] = byte_with_reading(g[2], seconds_text(a * a * 1.2f + 0.001f));
        cells[3] = byte_with_reading(g[3], seconds_text(d * d * 2.0f + 0.015f));
        cells[4] = byte_with_reading(g[4], envelope_release_sustain(g[4]));
    } else {
        const float f = unit(g[3]);
        // Shapes repeat every four values, so 5 reads TRI. The rate below runs from 0.1 Hz at 0 to
        // 24.1 Hz at 255.
        cells[2] = byte_with_reading(g[2], LFO_SHAPE_NAMES[g[2] % 4]);
        cells[3] = byte_with_reading(g[3], printf_text("%.1fHz", f * f * 24.0f + 0.1f));
        cells[4] = byte_with_reading(g[4], g[4] != 0 ? "RETRIG" : "FREE");
    }
    return cells;
}

std::string modulator_destination_legend(uint8_t engine) {
    std::string legend = "DEST:";
    // Relies on the codes from MOD_DEST_AMPLITUDE to MOD_DEST_PAN being consecutive. The name is
    // copied into a std::string because %s needs a terminated string, which a string_view does not
    // promise.
    for (uint8_t d = MOD_DEST_AMPLITUDE; d <= MOD_DEST_PAN; ++d)
        legend += printf_text("  %02X %s", d, std::string(modulator_destination_name(d, engine)).c_str());
    return legend + "  |  ENV 1 SHAPES THE VOLUME";
}

}  // namespace kilnmoth
