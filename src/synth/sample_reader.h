// Four-point third-order Hermite (Catmull-Rom) reads from a pool slot, shared by the sampler and
// the drum kit's sample pads. Indices are clamped into the slot's length and the slot capacity.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sampler/preallocated_sample_pool.h"

namespace kilnmoth {

inline float hermite(float xm1, float x0, float x1, float x2, float t) {
    const float c1 = 0.5f * (x1 - xm1);
    const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + x0;
}

// The edges of a slot, where the four points are clamped into it: see read_sample_hermite.
[[gnu::noinline]] inline float read_sample_hermite_at_edge(const PreallocatedSamplePool& pool, int slot,
                                                           int last, double position) {
    const double floor_pos = std::floor(position);
    const int i = static_cast<int>(std::clamp(floor_pos, -2.0, static_cast<double>(MAX_SAMPLE_FRAMES)));
    const float t = static_cast<float>(position - floor_pos);
    auto at = [&](int index) { return pool.read(slot, std::clamp(index, 0, last)); };
    const float y = hermite(at(i - 1), at(i), at(i + 1), at(i + 2), t);
    return std::clamp(y, -1.2f, 1.2f);
}

// The interpolated sample at `position` in a slot of `length` frames (length >= 1), clamped to -1.2..1.2.
// Inlined into the voices' loops; the rare reads at the slot's edges go out of line.
[[gnu::always_inline]] inline float read_sample_hermite(const PreallocatedSamplePool& pool, int slot,
                                                        uint64_t length, double position) {
    const int last = static_cast<int>(std::min<uint64_t>(length, MAX_SAMPLE_FRAMES) - 1);
    // Inside the slot, the usual case: truncation is the floor and none of the four points needs a
    // clamp. The same values as at the edges, without the floor call and the clamps.
    if (position >= 1.0 && position < static_cast<double>(last - 1)) [[likely]] {
        const auto i = static_cast<int>(position);
        const float t = static_cast<float>(position - static_cast<double>(i));
        const float y = hermite(pool.read(slot, i - 1), pool.read(slot, i), pool.read(slot, i + 1),
                                pool.read(slot, i + 2), t);
        return std::clamp(y, -1.2f, 1.2f);
    }
    return read_sample_hermite_at_edge(pool, slot, last, position);
}

}  // namespace kilnmoth
