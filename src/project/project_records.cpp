/*
 * Builds the drum kits a new project starts with, and turns raw project bytes into note text, a
 * tempo and a MIDI channel decision.
 */
#include "project/project_records.h"

#include <cstdio>

namespace kilnmoth {

namespace {
struct KitColumn {
    uint8_t decay, level, pan;
};
// Pad i plays drum model i; decay, level and pan per pad.
constexpr std::array<KitColumn, ROWS_PER_BLOCK> DEFAULT_KIT_COLUMNS = {{
    {0x90, 0xE8, 0x80},
    {0x75, 0xE0, 0x80},
    {0x35, 0xD0, 0x70},
    {0x98, 0xD0, 0x70},
    {0x80, 0xD8, 0x90},
    {0x80, 0xD8, 0x60},
    {0x78, 0xD8, 0x80},
    {0x70, 0xD8, 0xA0},
    {0x40, 0xD0, 0x80},
    {0x78, 0xD0, 0x88},
    {0xB0, 0xC8, 0x98},
    {0xA0, 0xC8, 0x68},
    {0x50, 0xC0, 0x78},
    {0x60, 0xD0, 0x80},
    {0x60, 0xC0, 0x80},
    {0x70, 0xD0, 0x80},
}};
}  // namespace

DrumKit default_kit() {
    DrumKit kit{};
    for (int i = 0; i < ROWS_PER_BLOCK; ++i) {
        const KitColumn& c = DEFAULT_KIT_COLUMNS[i];
        // Positional, in field order: source 0 is the synthesised model, and tune and tone stay at
        // their neutral 0x80.
        kit[i] = DrumPadConfig{0, static_cast<uint8_t>(i), 0x80, c.decay, 0x80, c.level, c.pan};
    }
    return kit;
}

ProjectData::ProjectData() : drum_kits(NUM_INSTRUMENTS, default_kit()) {}

std::string hex_byte(uint8_t v) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", v);
    return buf;
}

std::string format_note(uint8_t n) {
    if (n >= 0x80) return "OFF(" + hex_byte(n) + ")";
    // 0x3C is 60: 60 % 12 = 0 picks "C-" and 60 / 12 = 5 is the octave, giving "C-5 3C".
    return std::string(NOTE_NAMES[n % 12]) + std::to_string(n / 12) + " " + hex_byte(n);
}

float tempo_from_params(const ProjectParams& params) {
    // Bytes 20 and 13 give 30.3: 20 is raised to 30, and 13 % 10 leaves 3 tenths.
    const int whole = params[PARAM_TEMPO_INTEGER] < 30 ? 30 : params[PARAM_TEMPO_INTEGER];
    return static_cast<float>(whole) + static_cast<float>(params[PARAM_TEMPO_FRACTION] % 10) * 0.1f;
}

bool midi_input_channel_accepts(uint8_t channel_byte, int channel_one_based) {
    // Byte 1 also accepts every channel, so channel 1 cannot be selected alone.
    return channel_byte <= 1 || channel_byte == channel_one_based;
}

}  // namespace kilnmoth
