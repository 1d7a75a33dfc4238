// The meaning of every screen's rows and columns, and the bounds of the selections. The cursor bounds
// themselves are the cursor table's (project/screen_cursor.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "project/screen_cursor.h"
#include "synth/engine_tables.h"  // the engine numbers the rows depend on

namespace kilnmoth {

inline constexpr std::size_t ACTIVE_TRACK_MAX = 15;
inline constexpr uint8_t ACTIVE_CHAIN_MAX = 0xFF;
inline constexpr uint8_t ACTIVE_PHRASE_MAX = 0xFF;
inline constexpr uint8_t ACTIVE_INSTRUMENT_MAX = 0x3F;
inline constexpr uint8_t ACTIVE_TABLE_MAX = 0x3F;
inline constexpr uint8_t SELECTED_PAD_MAX = 0x0F;

// Project screen: rows 0..7 are the project_params bytes, then five action rows, the UI scale, the
// clock source, the audio devices and the export format's two value rows.
inline constexpr std::size_t PROJECT_ROW_MIDI_CHANNEL = 7;  // its tap cycles the MIDI output port
inline constexpr std::size_t PROJECT_ROW_BROWSE = 8;
inline constexpr std::size_t PROJECT_ROW_SAVE = 9;
inline constexpr std::size_t PROJECT_ROW_NEW = 10;
inline constexpr std::size_t PROJECT_ROW_DELETE = 11;
inline constexpr std::size_t PROJECT_ROW_EXPORT = 12;
inline constexpr std::size_t PROJECT_ROW_UI_SCALE = 13;  // this machine's setting, kept in the state file
inline constexpr uint8_t UI_SCALE_MIN_PERCENT = 75;
inline constexpr uint8_t UI_SCALE_MAX_PERCENT = 200;
inline constexpr uint8_t UI_SCALE_STEP_PERCENT = 5;
inline constexpr std::size_t PROJECT_ROW_CLOCK_SOURCE = 14;  // INTERNAL or MIDI IN; its tap toggles it
inline constexpr std::size_t PROJECT_ROW_OUTPUT_DEVICE =
    15;  // this machine's audio output, kept in the state file
inline constexpr std::size_t PROJECT_ROW_INPUT_DEVICE = 16;  // and its microphone
inline constexpr std::size_t PROJECT_ROW_EXPORT_FORMAT = 17;
inline constexpr std::size_t PROJECT_ROW_EXPORT_RATE = 18;

inline constexpr std::size_t THEME_ROW_RESET = 8;

// Mixer rows of a strip.
inline constexpr std::size_t MIXER_ROW_VOLUME = 0;
inline constexpr std::size_t MIXER_ROW_PAN = 1;
inline constexpr std::size_t MIXER_ROW_MUTE_SOLO = 2;  // value = mute + 2 x solo
inline constexpr std::size_t MIXER_ROW_SEND_CHORUS = 3;
inline constexpr std::size_t MIXER_ROW_SEND_DELAY = 4;
inline constexpr std::size_t MIXER_ROW_SEND_REVERB = 5;

inline constexpr std::size_t CHAIN_COL_PHRASE = 0;
inline constexpr std::size_t CHAIN_COL_TRANSPOSE = 1;

// Phrase columns: note, velocity, instrument, then command and value of effect slots 1..3.
inline constexpr std::size_t PHRASE_COL_NOTE = 0;
inline constexpr std::size_t PHRASE_COL_VELOCITY = 1;
inline constexpr std::size_t PHRASE_COL_INSTRUMENT = 2;
inline constexpr std::size_t PHRASE_COL_FIRST_FX = 3;

// Table columns: transpose, velocity, then command and value of effect slots 1..3.
inline constexpr std::size_t TABLE_COL_TRANSPOSE = 0;
inline constexpr std::size_t TABLE_COL_VELOCITY = 1;
inline constexpr std::size_t TABLE_COL_FIRST_FX = 2;

// Effect columns come in (command, value) pairs starting at first_fx_col.
constexpr std::size_t fx_slot_of_column(std::size_t col, std::size_t first_fx_col) {
    return (col - first_fx_col) / 2;
}
constexpr bool is_fx_value_column(std::size_t col, std::size_t first_fx_col) {
    return (col - first_fx_col) % 2 == 1;
}

// Instrument screen rows for every engine but the drum kit.
enum class InstrumentRow : uint8_t {
    Engine = 0,
    Transpose,
    TableTic,
    ParamA,
    ParamB,
    ParamC,
    ParamD,
    FilterType,
    Cutoff,
    Resonance,
    Amp,
    Pan,
    SendChorus,
    SendDelay,
    SendReverb,
};

// Instrument screen rows when the engine is the drum kit: pad rows edit the selected pad.
enum class DrumPageRow : uint8_t {
    Engine = 0,
    SelectedPad,
    PadSource,
    PadModelOrSlot,
    PadTune,
    PadDecay,
    PadTone,
    PadLevel,
    PadPan,
    FilterType,
    Cutoff,
    Resonance,
    Amp,
    SendDelay,
    SendReverb,
};

// Rows of the instrument screen whose tap runs an action instead of entering a value.
inline constexpr std::size_t SAMPLER_ROW_AUTO_SLICE = 3;  // sampler engine: slice the sample across a phrase
inline constexpr std::size_t SAMPLER_ROW_BROWSE = 4;      // sampler engine: open the sample browser
inline constexpr std::size_t SAMPLER_ROW_MIC_RECORD = 6;  // sampler engine: start or finish a take
inline constexpr std::size_t DRUM_ROW_BROWSE = 3;         // drum kit: browse the selected pad's category

}  // namespace kilnmoth
