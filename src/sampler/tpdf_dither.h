// Triangular dither for the export's integer files: before a float sample is rounded to fewer bits,
// the difference of two uniform random values (one step of the target either side, peaking at zero)
// is added, so the rounding error becomes plain noise instead of distortion that follows the signal.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kilnmoth {

class TpdfDither {
  public:
    explicit TpdfDither(uint32_t seed = 0x9E3779B9u) : state_(seed == 0 ? 1 : seed) {}

    // x in -1..1 scaled to full_scale (32767 for 16-bit, 8388607 for 24-bit), dithered, rounded to
    // the nearest step and held within -full_scale..full_scale. NaN becomes silence.
    int32_t quantize(float x, float full_scale) {
        if (std::isnan(x)) x = 0.0f;
        const float dithered = std::clamp(x, -1.0f, 1.0f) * full_scale + (uniform() - uniform());
        return static_cast<int32_t>(std::clamp(std::nearbyint(dithered), -full_scale, full_scale));
    }

  private:
    // xorshift32: cheap, and the same noise on every run so an export is repeatable.
    float uniform() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
    }
    uint32_t state_;
};

}  // namespace kilnmoth
