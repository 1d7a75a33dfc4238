/*
 * Scans equal windows of a sample in order and keeps the largest magnitude of each for display.
 */
#include "sampler/waveform_peaks.h"

#include <algorithm>
#include <cmath>

namespace kilnmoth {

WaveformPeaks compute_waveform_peaks(std::span<const float> samples) {
    WaveformPeaks peaks{};
    const size_t n = samples.size();
    if (n == 0) return peaks;
    // With 50 samples w is 1: peaks 0 to 49 hold one sample each, and from k = 50 on the range is
    // empty, so the peak stays 0.
    const size_t width = n / NUM_WAVEFORM_PEAKS + (n < NUM_WAVEFORM_PEAKS ? 1 : 0);
    for (size_t k = 0; k < NUM_WAVEFORM_PEAKS; ++k) {
        const size_t begin = k * width;
        const size_t end = std::min((k + 1) * width, n);
        float peak = 0.0f;
        for (size_t i = begin; i < end; ++i) {
            const float magnitude = std::fabs(samples[i]);
            if (magnitude > peak) peak = magnitude;  // false for NaN, so NaN is skipped
        }
        peaks[k] = std::min(peak, 1.0f);
    }
    return peaks;
}

}  // namespace kilnmoth
