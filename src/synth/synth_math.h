// Small per-sample helpers shared by every engine: clamping, phase wrapping, one-cycle sines.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/fast_tan.h"
#include "dsp/float4.h"

namespace kilnmoth {

struct StereoSample {
    float left = 0.0f;
    float right = 0.0f;
};

inline constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

inline float clampf(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

// floor for the small magnitudes of phases and counters (|v| < 2^31), without a library call.
inline float floor_small(float v) {
    float i = static_cast<float>(static_cast<int>(v));
    return i > v ? i - 1.0f : i;
}

// floor_small of four values at once, lane by lane the same arithmetic.
inline Float4 floor_small(Float4 v) {
    const Float4 i = __builtin_convertvector(__builtin_convertvector(v, Int4), Float4);
    return i > v ? i - 1.0f : i;
}

// sin(2 pi p) for any phase p (cycles). Reduced to a quarter cycle and evaluated by its Taylor series
// to the 11th power: the error stays below 1e-7, the float resolution of the result, at a fraction of
// the cost of the library sine, which matters with up to ten sines per sample in one voice.
inline float sin2pi(float p) {
    // -0.5 .. 0.5 cycles; phases are nearly always within [0, 1) already.
    float x = p >= 0.0f && p < 1.0f ? (p < 0.5f ? p : p - 1.0f) : p - floor_small(p + 0.5f);
    if (x > 0.25f) x = 0.5f - x;
    if (x < -0.25f) x = -0.5f - x;
    const float r = TWO_PI * x;  // -pi/2 .. pi/2
    return r * sine_series(r * r);
}

// sin2pi of four phases at once, lane by lane the same arithmetic.
inline Float4 sin2pi(Float4 p) {
    const Float4 within = p < 0.5f ? p : p - 1.0f;
    Float4 x = p >= 0.0f && p < 1.0f ? within : p - floor_small(p + 0.5f);
    x = x > 0.25f ? 0.5f - x : x;
    x = x < -0.25f ? -0.5f - x : x;
    const Float4 r = TWO_PI * x;
    return r * sine_series(r * r);
}

// sin of an angle in radians through the same evaluation.
inline float sin_radians(float radians) {
    return sin2pi(radians * (1.0f / TWO_PI));
}

// Advances a phase in [0, 1) by inc and wraps it back into [0, 1); reports whether it wrapped.
inline bool advance_phase(float& phase, float inc) {
    phase += inc;
    if (phase >= 1.0f) {
        phase -= 1.0f;
        if (phase >= 1.0f) phase -= floor_small(phase);  // increments of a cycle or more per sample
        return true;
    }
    if (phase < 0.0f) {
        phase += 1.0f;
        if (phase < 0.0f) phase -= floor_small(phase);
        if (phase >= 1.0f) phase = 0.0f;  // a tiny negative phase rounds up to a whole cycle
    }
    return false;
}

inline float fractional(float v) {
    return v - floor_small(v);
}
// For the small magnitudes of sample counters times frequencies (|v| < 2^31).
inline double fractional(double v) {
    double i = static_cast<double>(static_cast<long long>(v));
    return v - (i > v ? i - 1.0 : i);
}

// 2^n for a whole n in -126..127, built in the exponent bits; for a float or each lane of a vector.
inline float pow2_whole(float n) {
    const auto bits = static_cast<uint32_t>(static_cast<int>(n) + 127) << 23;
    float scale;
    static_assert(sizeof scale == sizeof bits);
    __builtin_memcpy(&scale, &bits, sizeof scale);
    return scale;
}
inline Float4 pow2_whole(Float4 n) {
    return reinterpret_cast<Float4>((__builtin_convertvector(n, Int4) + 127) << 23);
}

// 2^x for -126 < x < 127: the integer part goes into the exponent bits, the fraction (within +-0.5)
// through the Taylor series of e^(f ln 2) to the 6th power. Relative error below 3e-7 (a pitch error of
// 0.0003 cent); the stage needs up to four exponentials per sample and this is cheaper than the
// library's. For a float or, lane by lane, a vector of floats.
template <typename Real>
inline Real exp2_fast(Real x) {
    const Real n = floor_small(x + 0.5f);
    const Real f = (x - n) * 0.69314718f;
    const Real f2 = f * f;
    const Real f4 = f2 * f2;
    const Real p = (1.0f + f) + f2 * (0.5f + f * (1.0f / 6.0f)) +
                   f4 * ((1.0f / 24.0f + f * (1.0f / 120.0f)) + f2 * (1.0f / 720.0f));
    return p * pow2_whole(n);
}

// Nearest integer, halves away from zero.
inline int round_to_int(float v) {
    return static_cast<int>(std::lround(v));
}

// White noise from a counter incremented per sample, hashed by three integer rounds, mapped to -1..1.
inline float counter_noise(uint32_t& counter) {
    uint32_t x = ++counter;
    for (int i = 0; i < 3; ++i) {
        x ^= x >> 16;
        x *= 0x45d9f3bu;
    }
    return static_cast<float>(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

// 440 Hz at note 69, twelve semitones per octave.
inline float note_to_hz(float semitones) {
    return 440.0f * exp2_fast((semitones - 69.0f) * (1.0f / 12.0f));
}

}  // namespace kilnmoth
