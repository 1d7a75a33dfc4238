// The editing model's copy of one sampler slot: the sample as loaded, where it came from, and its
// waveform overview. The engine plays its own copy from the PreallocatedSamplePool after an upload.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sampler/waveform_peaks.h"

namespace kilnmoth {

// Why a slot that names a sample file plays nothing: the project names the file, but it is not
// there, or its audio could not be read. The slot keeps the name, so the next save keeps the
// reference (and the file) instead of dropping it.
enum class SampleFileProblem : uint8_t { None, Missing, Unreadable };

struct SampleSlotData {
    std::string name = "EMPTY";         // display name, and the file name when the project is saved
    std::filesystem::path source_path;  // the file the samples came from; empty for none
    std::vector<float> samples;         // mono, 48 kHz
    WaveformPeaks peaks{};              // 0..1
    SampleFileProblem problem = SampleFileProblem::None;  // set only while samples is empty

    // Builds a slot and computes its peaks from the samples.
    static SampleSlotData from_samples(std::string name, std::filesystem::path source_path,
                                       std::vector<float> samples);
    // A slot that names a file it could not play (silent, no samples).
    static SampleSlotData unplayable(std::string name, std::filesystem::path source_path,
                                     SampleFileProblem problem);

    bool used() const { return !samples.empty(); }  // a slot with at least one sample
    // The slot stands for a file of the project: it has audio, or a file it could not play.
    bool names_a_file() const { return used() || problem != SampleFileProblem::None; }
    // The name as screens show it: "kick.wav", or "kick.wav MISSING" / "kick.wav UNREADABLE".
    std::string display_name() const;
};

// "MISSING", "UNREADABLE", or nothing for a slot without a problem.
std::string_view sample_problem_label(SampleFileProblem problem);

}  // namespace kilnmoth
