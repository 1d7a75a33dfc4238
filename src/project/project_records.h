// Every record of a project: plain values with fixed-size arrays, empty cells as
// std::optional<uint8_t>. The field order of each record is the order of the song file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/export_settings.h"

namespace kilnmoth {

inline constexpr int NUM_TRACKS = 16;
inline constexpr int SONG_ROWS = 32;
inline constexpr int NUM_CHAINS = 256;
inline constexpr int NUM_PHRASES = 256;
inline constexpr int NUM_INSTRUMENTS = 64;  // also tables and drum kits: one each per instrument
inline constexpr int ROWS_PER_BLOCK = 16;   // chain rows, phrase steps, table rows, drum pads
inline constexpr int NUM_SAMPLE_SLOTS = 16;
inline constexpr int FX_SLOTS_PER_ROW = 3;
inline constexpr int NUM_PROJECT_PARAMS = 8;
inline constexpr int NUM_GLOBAL_FX_PARAMS = 12;
inline constexpr int NUM_TRACK_FX_PARAMS = 12;
inline constexpr int NUM_THEME_COLOURS = 8;
inline constexpr int NUM_MODULATORS = 4;
inline constexpr int MODULATOR_BYTES = 5;
inline constexpr int NUM_ENGINES = 7;

using OptByte = std::optional<uint8_t>;

// project_params byte indices
inline constexpr int PARAM_TEMPO_INTEGER = 0;
inline constexpr int PARAM_TEMPO_FRACTION = 1;
inline constexpr int PARAM_GROOVE_EVEN = 2;
inline constexpr int PARAM_GROOVE_ODD = 3;
inline constexpr int PARAM_MASTER_TRANSPOSE = 4;
inline constexpr int PARAM_RECORD_QUANTIZE = 5;
inline constexpr int PARAM_AUDIO_BUFFER_TARGET = 6;
inline constexpr int PARAM_MIDI_INPUT_CHANNEL = 7;

struct ChainRow {
    OptByte phrase;        // absent = empty row
    int8_t transpose = 0;  // semitones added to every note of the phrase
    bool operator==(const ChainRow&) const = default;
};

struct FxSlot {
    OptByte cmd;  // command is the low four bits; absent = empty slot
    uint8_t val = 0;
    bool operator==(const FxSlot&) const = default;
};

using FxTriple = std::array<FxSlot, FX_SLOTS_PER_ROW>;

struct PhraseStep {
    OptByte note;      // 00..7F MIDI note, 80..FF note-off
    OptByte velocity;  // engine scales by 1/127
    OptByte instrument;
    FxTriple fx{};
    bool operator==(const PhraseStep&) const = default;
};

struct TableRow {
    int8_t transpose = 0;
    OptByte velocity;
    FxTriple fx{};
    bool operator==(const TableRow&) const = default;
};

// Modulator group layout: DEST, AMOUNT, ATK/SHP, DEC/FRQ, REL/TRG.
using ModulatorGroup = std::array<uint8_t, MODULATOR_BYTES>;

struct InstrumentSlot {
    uint8_t engine = 0;  // index into ENGINE_NAMES, 0..6
    int8_t transpose = 0;
    uint8_t table_tic = 0x01;  // ticks per table row, at least 1
    uint8_t param_a = 0x01;
    uint8_t param_b = 0x80;
    uint8_t param_c = 0x40;
    uint8_t param_d = 0x00;
    uint8_t filter_type = 0;  // 0 LOWPASS, 1 HIGHPASS, 2 BANDPASS, 3 NOTCH
    uint8_t cutoff = 0xE0;
    uint8_t resonance = 0x20;
    uint8_t amp = 0xC0;
    uint8_t pan = 0x80;
    uint8_t send_chorus = 0x20;
    uint8_t send_delay = 0x18;
    uint8_t send_reverb = 0x30;
    std::array<ModulatorGroup, NUM_MODULATORS> modulators{{
        {0x01, 0xFF, 0x04, 0x40, 0x20},  // ENV 1
        {0x02, 0x60, 0x08, 0x38, 0x18},  // ENV 2
        {0x03, 0x24, 0x00, 0x18, 0x01},  // LFO 1
        {0x02, 0x30, 0x01, 0x10, 0x00},  // LFO 2
    }};
    bool operator==(const InstrumentSlot&) const = default;
};

struct DrumPadConfig {
    uint8_t source = 0;  // 0 synthesised model, 1 sampler slot
    uint8_t model_or_slot = 0;
    uint8_t tune = 0x80;  // 80 = untransposed
    uint8_t decay = 0x80;
    uint8_t tone = 0x80;  // 80 = neutral
    uint8_t level = 0xD0;
    uint8_t pan = 0x80;  // 80 = centre
    bool operator==(const DrumPadConfig&) const = default;
};

using DrumKit = std::array<DrumPadConfig, ROWS_PER_BLOCK>;

struct ChannelStrip {
    uint8_t volume = 0xD8;
    uint8_t pan = 0x80;
    bool mute = false;
    bool solo = false;
    uint8_t send_chorus = 0x10;
    uint8_t send_delay = 0x18;
    uint8_t send_reverb = 0x24;
    bool operator==(const ChannelStrip&) const = default;
};

using TrackFxParams = std::array<uint8_t, NUM_TRACK_FX_PARAMS>;
inline constexpr TrackFxParams DEFAULT_TRACK_FX_PARAMS = {0x80, 0x80, 0x80, 0x60, 0x00, 0xFF,
                                                          0xFF, 0xC0, 0xC0, 0x40, 0x30, 0x00};

struct TrackFxSlot {
    TrackFxParams params = DEFAULT_TRACK_FX_PARAMS;
    bool operator==(const TrackFxSlot&) const = default;
};

using Rgb = std::array<uint8_t, 3>;
inline constexpr std::array<Rgb, NUM_THEME_COLOURS> DEFAULT_THEME_RGB = {{
    {0x10, 0x10, 0x12},  // BACKGROUND
    {0x1C, 0x1C, 0x20},  // PANEL / BAR
    {0x26, 0x26, 0x2C},  // BEAT HIGHLIGHT
    {0xE2, 0xEA, 0xF5},  // TEXT PRIMARY
    {0x64, 0x76, 0x8E},  // TEXT MUTED
    {0x38, 0xE5, 0xFF},  // CURSOR / CYAN
    {0xFF, 0xB8, 0x4D},  // ACCENT AMBER
    {0x50, 0xEB, 0x96},  // SCOPE / METER
}};

struct ThemePalette {
    std::array<Rgb, NUM_THEME_COLOURS> rgb = DEFAULT_THEME_RGB;
    bool operator==(const ThemePalette&) const = default;
};

using ProjectParams = std::array<uint8_t, NUM_PROJECT_PARAMS>;
using GlobalFxParams = std::array<uint8_t, NUM_GLOBAL_FX_PARAMS>;
inline constexpr ProjectParams DEFAULT_PROJECT_PARAMS = {0x80, 0x00, 0x06, 0x06, 0x00, 0x00, 0x01, 0x01};
inline constexpr GlobalFxParams DEFAULT_GLOBAL_FX = {0x28, 0x60, 0x30, 0x40, 0x58, 0x38,
                                                     0x90, 0x70, 0x40, 0xE0, 0xD0, 0xFF};
inline constexpr const char* DEFAULT_PROJECT_NAME = "CHIP_SYNTH_16";
inline constexpr float DEFAULT_BPM = 128.0f;

using Chain = std::array<ChainRow, ROWS_PER_BLOCK>;
using Phrase = std::array<PhraseStep, ROWS_PER_BLOCK>;
using Table = std::array<TableRow, ROWS_PER_BLOCK>;
using SongGrid = std::array<std::array<OptByte, NUM_TRACKS>, SONG_ROWS>;

// The project's own records, in song-file order. Lists always hold exactly the fixed counts.
// Where the song's tempo and transport come from: its own tempo, or the clock of the MIDI input
// (24 pulses a quarter note, Start, Continue, Stop and Song Position Pointer).
enum class ClockSource : uint8_t { Internal = 0, MidiIn = 1 };

struct ProjectData {
    std::string project_name = DEFAULT_PROJECT_NAME;
    float bpm = DEFAULT_BPM;
    ProjectParams project_params = DEFAULT_PROJECT_PARAMS;
    SongGrid song_chains{};
    std::vector<Chain> chains = std::vector<Chain>(NUM_CHAINS);
    std::vector<Phrase> phrases = std::vector<Phrase>(NUM_PHRASES);
    std::vector<InstrumentSlot> instruments = std::vector<InstrumentSlot>(NUM_INSTRUMENTS);
    std::vector<Table> tables = std::vector<Table>(NUM_INSTRUMENTS);
    std::array<ChannelStrip, NUM_TRACKS> mixer{};
    std::array<TrackFxSlot, NUM_TRACKS> track_fx{};
    GlobalFxParams global_fx = DEFAULT_GLOBAL_FX;
    ThemePalette theme{};
    std::vector<DrumKit> drum_kits;  // filled with default_kit() by the constructor
    ClockSource clock_source = ClockSource::Internal;
    ExportSettings export_settings{};
    ProjectData();
    bool operator==(const ProjectData&) const = default;
};

DrumKit default_kit();

inline constexpr std::array<std::string_view, 12> NOTE_NAMES = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                                "F#", "G-", "G#", "A-", "A#", "B-"};
inline constexpr std::array<std::string_view, 16> FX_COMMAND_NAMES = {
    "ARP", "PIT", "VOL", "CUT", "RES", "PAN", "RET", "HOP",
    "SLI", "VIB", "AMP", "LIM", "CHO", "DLY", "REV", "KIL"};
inline constexpr std::array<std::string_view, NUM_ENGINES> ENGINE_NAMES = {
    "WAVE", "FM", "MACRO", "DETUNE", "SAMPLER", "MIDI OUT", "DRUM"};
inline constexpr std::array<std::string_view, 4> FILTER_MODE_NAMES = {"LOWPASS", "HIGHPASS", "BANDPASS",
                                                                      "NOTCH"};
inline constexpr std::array<std::string_view, ROWS_PER_BLOCK> DRUM_PAD_SHORT_NAMES = {
    "KICK", "SNARE",   "CHH",   "OHH",  "CLAP",   "TOM L", "TOM M", "TOM H",
    "RIM",  "COWBELL", "CRASH", "RIDE", "SHAKER", "ZAP",   "NOISE", "GLITCH"};
inline constexpr std::array<std::string_view, NUM_MODULATORS> MODULATOR_GROUP_NAMES = {
    "ENV 1 (AHD)", "ENV 2 (AHD)", "LFO 1 (OSC)", "LFO 2 (OSC)"};
inline constexpr std::array<std::string_view, MODULATOR_BYTES> MODULATOR_COLUMN_NAMES = {
    "DEST", "AMOUNT", "ATK/SHP", "DEC/FRQ", "REL/TRG"};
inline constexpr std::array<std::string_view, NUM_PROJECT_PARAMS> PROJECT_PARAM_LABELS = {
    "TEMPO INTEGER (BPM)", "TEMPO FRACTION (.0-.9)", "GROOVE EVEN STEP TICKS", "GROOVE ODD STEP TICKS",
    "MASTER TRANSPOSE",    "RECORD QUANTIZE",        "AUDIO BUFFER TARGET",    "USB MIDI INPUT CHANNEL"};
inline constexpr std::array<std::string_view, NUM_TRACK_FX_PARAMS> TRACK_FX_LABELS = {
    "EQ LOW SHELF (180Hz)", "EQ MID PEAK GAIN", "EQ HIGH SHELF (3.6kHz)", "EQ MID FREQUENCY",
    "SOFT-CLIP DRIVE",      "BITCRUSH DEPTH",   "SAMPLE-RATE DECIMATE",   "DRIVE / CRUSH MIX",
    "COMP THRESHOLD",       "COMP RATIO",       "COMP RELEASE",           "NOISE GATE FLOOR"};
inline constexpr std::array<std::string_view, NUM_GLOBAL_FX_PARAMS> GLOBAL_FX_LABELS = {
    "CHORUS LFO RATE",   "CHORUS DEPTH",      "CHORUS RETURN MIX",     "PING-PONG DELAY TIME",
    "DELAY FEEDBACK",    "DELAY RETURN MIX",  "REVERB ROOM DECAY",     "REVERB HF DAMPING",
    "REVERB RETURN MIX", "MASTER BUS VOLUME", "MASTER LIMITER THRESH", "MASTER LIMITER CEILING"};
inline constexpr std::array<std::string_view, NUM_THEME_COLOURS> THEME_COLOUR_LABELS = {
    "BACKGROUND", "PANEL / BAR",   "BEAT HIGHLIGHT", "TEXT PRIMARY",
    "TEXT MUTED", "CURSOR / CYAN", "ACCENT AMBER",   "SCOPE / METER"};

// "C-5 3C" for notes below 80, "OFF(80)" for note-offs.
std::string format_note(uint8_t n);
// Two upper-case hex digits.
std::string hex_byte(uint8_t v);

// max(byte 0, 30) + (byte 1 mod 10) * 0.1, in 32-bit float.
float tempo_from_params(const ProjectParams& params);

// The MIDI input filter of project_params byte 7: 0 and 1 are omni, n >= 2 accepts channel n (1-based).
bool midi_input_channel_accepts(uint8_t channel_byte, int channel_one_based);

}  // namespace kilnmoth
