// The seam of a forward loop without a click. Where the loop ends, the material there fades out while
// the material leading into the loop's start fades in (equal power: cos and sin of a quarter turn),
// so the last frame before the jump already sounds like the loop's first. Only the output is blended:
// the playhead still wraps at the loop's end, so the loop keeps its exact length. Where the lead-in
// would begin before the slot's first frame, the material is continued backwards point-symmetrically
// about that frame (2 s(0) - s(-x)): value and slope run on, as a sine's would.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "synth/sample_reader.h"

namespace kilnmoth {

inline constexpr double LOOP_CROSSFADE_FRAMES = 192.0;  // 4 ms of stored (48 kHz) material

// Equal-power gains for the fading-in side, sin(x pi/2) at 256 steps of x; the fading-out side
// reads the table backwards. Built once, before any audio thread runs.
inline constexpr int LOOP_GAIN_STEPS = 256;
inline const std::array<float, LOOP_GAIN_STEPS + 1> LOOP_FADE_IN_GAINS = [] {
    std::array<float, LOOP_GAIN_STEPS + 1> g{};
    for (int k = 0; k <= LOOP_GAIN_STEPS; ++k)
        g[static_cast<std::size_t>(k)] =
            static_cast<float>(std::sin(1.5707963267948966 * k / static_cast<double>(LOOP_GAIN_STEPS)));
    return g;
}();

class LoopCrossfade {
  public:
    // Once per loop setting (a note's region): the crossfade covers at most half the loop.
    void set_region(double start, double end) {
        end_ = end;
        length_ = std::max(end - start, 0.0);
        frames_ = std::min(LOOP_CROSSFADE_FRAMES, length_ * 0.5);
        if (frames_ < 2.0) frames_ = 0.0;  // a loop of a few frames has no seam worth hiding
        fade_start_ = end - frames_;
    }

    // `s` read at `position` in the loop; blended with the lead-in when the position is in the fade.
    float blend(float s, const PreallocatedSamplePool& pool, int slot, uint64_t length,
                double position) const {
        if (frames_ == 0.0 || position < fade_start_ || position >= end_) return s;
        const double x = (position - fade_start_) / frames_;  // 0 .. 1
        const double lead_in = position - length_;            // just before the loop's start
        const float other = lead_in >= 0.0 ? read_sample_hermite(pool, slot, length, lead_in)
                                           : std::clamp(2.0f * read_sample_hermite(pool, slot, length, 0.0) -
                                                            read_sample_hermite(pool, slot, length, -lead_in),
                                                        -1.2f, 1.2f);
        const float scaled = static_cast<float>(x) * LOOP_GAIN_STEPS;
        const int k = std::min(static_cast<int>(scaled), LOOP_GAIN_STEPS - 1);
        const float t = scaled - static_cast<float>(k);
        const auto gain = [t](std::size_t i) {
            return LOOP_FADE_IN_GAINS[i] + t * (LOOP_FADE_IN_GAINS[i + 1] - LOOP_FADE_IN_GAINS[i]);
        };
        const float g_in = gain(static_cast<std::size_t>(k));
        // cos(x pi/2) = sin((1 - x) pi/2): the same table from the other end.
        const float g_out = LOOP_FADE_IN_GAINS[static_cast<std::size_t>(LOOP_GAIN_STEPS - k)] +
                            t * (LOOP_FADE_IN_GAINS[static_cast<std::size_t>(LOOP_GAIN_STEPS - k - 1)] -
                                 LOOP_FADE_IN_GAINS[static_cast<std::size_t>(LOOP_GAIN_STEPS - k)]);
        return g_out * s + g_in * other;
    }

    double frames() const { return frames_; }

  private:
    double end_ = 0.0;
    double length_ = 0.0;
    double frames_ = 0.0;
    double fade_start_ = 0.0;
};

}  // namespace kilnmoth
