// The built-in sample bank: four files in the sample bank folder, synthesized when missing and
// loaded into the first four slots of the default project.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "project/project_records.h"
#include "sampler/sample_slot_data.h"

namespace kilnmoth {

inline constexpr std::string_view SAMPLE_BANK_FOLDER = "samples";

inline constexpr std::array<std::string_view, 4> DEFAULT_BANK_FILES = {
    "drum_break_128.wav", "amen_chop_16.wav", "chord_stab.wav", "mic_take_01.wav"};

using SampleBank = std::array<SampleSlotData, NUM_SAMPLE_SLOTS>;

// UI thread, once per start. Writes each missing bank file (never touches an existing one), then
// reads the four files into slots 0..3; every file-system failure only leaves its slot "EMPTY".
SampleBank ensure_default_wav_bank(const std::filesystem::path& folder);

}  // namespace kilnmoth
