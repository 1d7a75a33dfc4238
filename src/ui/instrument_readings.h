// What the instrument screen prints beside its bytes: engine names, the engine-specific parameter
// readings ("0F (CH 16)", "90 (PATCH 016)"), drum pad tune and the names of slots and pads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "project/project_records.h"
#include "sampler/sample_slot_data.h"

namespace kilnmoth {

enum class EngineKind : uint8_t { Wave, Fm, Macro, Detune, Sampler, MidiOut, Drum };

constexpr EngineKind engine_kind(uint8_t engine) {
    return static_cast<EngineKind>(engine % NUM_ENGINES);
}
std::string_view engine_name(uint8_t engine);  // by engine mod 7: "WAVE" ... "DRUM"

std::string format_filter_mode(uint8_t filter_type);  // "02 (BANDPASS)"
std::string format_midi_channel(uint8_t a);           // A mod 16: "0F (CH 16)"
std::string format_program_change(uint8_t b);         // B mod 128: "10 (PATCH 016)"
std::string format_cc_lane(uint8_t v);                // v mod 128: "40 (VAL 064)"
std::string format_drum_tune(uint8_t tune);           // "7F (-00 ST)", "84 (+01 ST)"

// "{:02} ({})" with the name at `b` mod the table's size.
std::string format_named_choice(uint8_t b, std::span<const std::string_view> names);

// "WAV SLOT / START" of a sampler: the slot B / 16 with its name and the start B mod 16.
std::string format_slot_and_start(uint8_t b, std::span<const SampleSlotData, NUM_SAMPLE_SLOTS> bank);

// The names the choice rows print.
extern const std::array<std::string_view, 6> WAVE_SHAPE_LABELS;
extern const std::array<std::string_view, 8> FM_ALGORITHM_LABELS;
extern const std::array<std::string_view, 8> FM_RATIO_LABELS;
extern const std::array<std::string_view, 6> MACRO_ALGORITHM_LABELS;
extern const std::array<std::string_view, 8> DETUNE_VOICING_LABELS;
extern const std::array<std::string_view, 8> SAMPLER_MODE_LABELS;

// A drum pad's source: the sample slot's name (with MISSING or UNREADABLE when its file could not be
// played) for a sampled pad, else its synthesised model.
std::string drum_pad_source_name(const DrumPadConfig& pad,
                                 std::span<const SampleSlotData, NUM_SAMPLE_SLOTS> bank);

}  // namespace kilnmoth
