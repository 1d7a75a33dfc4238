/*
 * Converts mono audio to 48 kHz by stepping through the source at rate / 48000 frames per output
 * frame and fitting a cubic through the four nearest frames. The length limit applies to the
 * output, and a companion function turns it into a source frame count for readers.
 */
#include "sampler/sample_resampler.h"

#include <algorithm>
#include <cmath>

#include "sampler/preallocated_sample_pool.h"

namespace kilnmoth {

namespace {

constexpr double TARGET_RATE = 48000.0;

bool is_passthrough_rate(uint32_t rate) {
    return rate == 48000 || rate == 0;
}

// ceil(n / ratio) as an unsigned count, saturating, then limited to the slot capacity.
size_t output_length(size_t n, double ratio) {
    const double len = std::ceil(static_cast<double>(n) / ratio);
    // The negated test also catches infinity and NaN, which must not reach the integer cast. At
    // 96000 Hz, 5 frames give ceil(2.5) = 3.
    if (!(len < static_cast<double>(MAX_SAMPLE_FRAMES))) return MAX_SAMPLE_FRAMES;
    return len > 0.0 ? static_cast<size_t>(len) : 0;
}

}  // namespace

// At 96000 Hz this is 383998 + 4 = 384002 frames.
size_t source_frames_needed_for_48k(uint32_t source_rate) {
    if (is_passthrough_rate(source_rate)) return MAX_SAMPLE_FRAMES;
    const double ratio = static_cast<double>(source_rate) / TARGET_RATE;
    // The last output frame reads up to index floor(191999 * ratio) + 2; one spare frame on top.
    return static_cast<size_t>(std::floor(static_cast<double>(MAX_SAMPLE_FRAMES - 1) * ratio)) + 4;
}

std::vector<float> resample_to_48k(std::span<const float> mono, uint32_t source_rate) {
    const size_t n = mono.size();
    if (is_passthrough_rate(source_rate)) {
        const size_t keep = std::min<size_t>(n, MAX_SAMPLE_FRAMES);
        return std::vector<float>(mono.begin(), mono.begin() + static_cast<std::ptrdiff_t>(keep));
    }
    // The index clamp below needs at least one frame.
    if (n == 0) return {};

    const double ratio = static_cast<double>(source_rate) / TARGET_RATE;
    const size_t out_len = output_length(n, ratio);
    std::vector<float> out(out_len);
    // Indexes past either end repeat the edge frame; they are signed because the first output asks
    // for -1.
    const auto frame = [&](int64_t index) {
        return mono[static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(n) - 1))];
    };
    for (size_t l = 0; l < out_len; ++l) {
        // Multiplying afresh avoids accumulating rounding error.
        const double position = static_cast<double>(l) * ratio;
        const double whole = std::floor(position);
        const auto i = static_cast<int64_t>(whole);
        const auto t = static_cast<float>(position - whole);
        const float p0 = frame(i - 1);
        const float p1 = frame(i);
        const float p2 = frame(i + 1);
        const float p3 = frame(i + 2);
        const float c1 = 0.5f * (p2 - p0);
        const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float c3 = 1.5f * (p1 - p2) + 0.5f * (p3 - p0);
        // Gives p1 at t = 0 and approaches p2 as t nears 1, so segments join.
        const float value = p1 + ((c3 * t + c2) * t + c1) * t;
        out[l] = std::clamp(value, -1.2f, 1.2f);
    }
    return out;
}

}  // namespace kilnmoth
