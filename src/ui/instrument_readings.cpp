/*
 * Turns an instrument's parameter bytes into the text shown beside them. Most functions bring the
 * byte into range with a remainder, build a short reading and hand both to byte_with_reading. The
 * MIDI readings print the reduced byte, while named choices, drum tune and sample slots print the
 * byte as stored, so there several bytes can share one reading.
 */
#include "ui/instrument_readings.h"

#include <cstdio>

#include "synth/engine_tables.h"
#include "ui/decoded_readings.h"

namespace kilnmoth {

const std::array<std::string_view, 6> WAVE_SHAPE_LABELS = {"PULSE",    "SAW",   "SQUARE",
                                                           "TRIANGLE", "NOISE", "WT SCAN"};

const std::array<std::string_view, 8> FM_ALGORITHM_LABELS = {
    "4>3>2>1 STACK",    "(3+4)>2>1 BRANCH", "(4>3>1)+(2>1)",  "(4>3)+(2>1) DUAL",
    "4>(1+2+3) COMMON", "(4>3)+1+2 ORGAN",  "(4>3)+2+1 HARM", "1+2+3+4 ADDITIVE"};

const std::array<std::string_view, 8> FM_RATIO_LABELS = {
    "1:2:3:4 HARM",  "1:1:2:4 EP",     "1:0.5:1.5:3 SUB", "1:1.4:2.8:5.6 BELL",
    "1:3:5:7 WOODY", "1:2:4:8 OCTAVE", "1:1.5:2:3 BRASS", "1:3.5:5.5:8.5 METAL"};

const std::array<std::string_view, 6> MACRO_ALGORITHM_LABELS = {
    "RESO FOLD", "VOWEL FORMANT", "2-OP FM PLUCK", "RING SWARM", "CHORD ORGAN", "PLUCK STRING"};

const std::array<std::string_view, 8> SAMPLER_MODE_LABELS = {
    "FWD ONE-SHOT",  "FWD LOOP",      "REV ONE-SHOT",     "PING-PONG LOOP",
    "SLICE 4 (FWD)", "SLICE 8 (FWD)", "SLICE 16 (BREAK)", "SLICE 16 (LOOP)"};

const std::array<std::string_view, 8> DETUNE_VOICING_LABELS = {"UNISON 6V",   "OCTAVE & 5TH", "MINOR TRIAD",
                                                               "MAJOR TRIAD", "MINOR 7TH",    "MAJOR 7TH",
                                                               "MINOR 9TH",   "SUS4 / FIFTHS"};

namespace {

// The format must consume exactly one int; output beyond 23 characters is cut off.
std::string decimal(const char* fmt, int v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

std::string_view engine_name(uint8_t engine) {
    return ENGINE_NAMES[engine % NUM_ENGINES];
}

// The table must not be empty, because its size is the divisor. With eight names, byte 9 keeps its
// own value in the text but takes the name at index 1.
std::string format_named_choice(uint8_t b, std::span<const std::string_view> names) {
    return byte_with_reading(b, names[b % names.size()]);
}

std::string format_filter_mode(uint8_t filter_type) {
    return format_named_choice(filter_type, FILTER_MODE_NAMES);
}

// The byte counts channels from 0 and the reading from 1: 1F hex reduces to 15, which prints as 0F
// (CH 16).
std::string format_midi_channel(uint8_t a) {
    const uint8_t channel = a % 16;
    return byte_with_reading(channel, decimal("CH %02d", channel + 1));
}

std::string format_program_change(uint8_t b) {
    const uint8_t patch = b % 128;
    return byte_with_reading(patch, decimal("PATCH %03d", patch));
}

std::string format_cc_lane(uint8_t v) {
    const uint8_t value = v % 128;
    return byte_with_reading(value, decimal("VAL %03d", value));
}

std::string format_drum_tune(uint8_t tune) {
    // Four steps of the byte make a semitone; 80 is the pad's own pitch.
    if (tune >= 128) return byte_with_reading(tune, decimal("+%02d ST", (tune - 128) / 4));
    // Subtracting from 128 keeps the quotient positive, as the format supplies the sign. Part
    // semitones are dropped: 70 hex gives 16 / 4, so -04, while 7F gives -00.
    return byte_with_reading(tune, decimal("-%02d ST", (128 - tune) / 4));
}

// The high digit of the byte picks the slot and the low digit the start, so the bank needs at
// least 16 entries. 3A hex reads S03:, that slot's display name, then +A.
std::string format_slot_and_start(uint8_t b, std::span<const SampleSlotData, NUM_SAMPLE_SLOTS> bank) {
    const int slot = b / 16;
    char buf[16];
    std::snprintf(buf, sizeof buf, "S%02X:", slot);
    char start[8];
    std::snprintf(start, sizeof start, " +%X", b % 16);
    return byte_with_reading(b, buf + bank[static_cast<std::size_t>(slot)].display_name() + start);
}

// The same field indexes two tables: a non-zero source makes it a sample slot, zero a drum model,
// each with its own wrap.
std::string drum_pad_source_name(const DrumPadConfig& pad,
                                 std::span<const SampleSlotData, NUM_SAMPLE_SLOTS> bank) {
    if (pad.source != 0) return bank[pad.model_or_slot % NUM_SAMPLE_SLOTS].display_name();
    return std::string(DRUM_MODELS[pad.model_or_slot % 16].long_name);
}

}  // namespace kilnmoth
