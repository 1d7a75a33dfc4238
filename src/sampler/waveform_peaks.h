// The 128-value waveform overview of a sample, for the instrument screen's display.
#pragma once

#include <array>
#include <span>

namespace kilnmoth {

inline constexpr int NUM_WAVEFORM_PEAKS = 128;

using WaveformPeaks = std::array<float, NUM_WAVEFORM_PEAKS>;

// Peak k is the largest |x| (NaN ignored, clamped to 0..1) of samples [k*w, min((k+1)*w, n)) with
// w = floor(n / 128), plus 1 when n < 128. The remainder past 128*w shows in no peak.
WaveformPeaks compute_waveform_peaks(std::span<const float> samples);

}  // namespace kilnmoth
