// The editing model's copy of one sampler slot: the sample as loaded, where it came from, and its
// waveform overview. The engine plays its own copy from the PreallocatedSamplePool after an upload.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sampler/waveform_peaks.h"

namespace kilnmoth {

struct SampleSlotData {
    std::string name = "EMPTY";         // display name, and the file name when the project is saved
    std::filesystem::path source_path;  // the file the samples came from; empty for none
    std::vector<float> samples;         // mono, 48 kHz
    WaveformPeaks peaks{};              // 0..1

    // Builds a slot and computes its peaks from the samples.
    static SampleSlotData from_samples(std::string name, std::filesystem::path source_path,
                                       std::vector<float> samples);

    bool used() const { return !samples.empty(); }  // a slot with at least one sample
};

}  // namespace kilnmoth
