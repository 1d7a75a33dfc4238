// The per-sample maths of the signal code: clamping, phase wrapping, one-cycle sines, 2^x, rounding,
// noise. Each for a float and, where the voices run four at once, lane by lane for a Float4.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/fast_tan.h"
#include "dsp/float4.h"
#include "dsp/stereo_frame.h"

namespace kilnmoth {

inline constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

inline float clampf(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

// Every float from 2^23 up in magnitude is whole: the floors below cast only what lies under it.
inline constexpr float FIRST_WHOLE_ONLY = 8388608.0f;  // 2^23
// From 2^22 up, a float is a whole or half cycle, whose sine is 0.
inline constexpr float FIRST_HALF_CYCLES_ONLY = 4194304.0f;  // 2^22

// floor of any float without a library call: exact for every finite value, infinities and NaN returned
// as they are. Cheapest for the small magnitudes of phases and counters, which it was made for.
inline float floor_small(float v) {
    if (!(std::fabs(v) < FIRST_WHOLE_ONLY)) return v;
    const float i = static_cast<float>(static_cast<int>(v));
    return i > v ? i - 1.0f : i;
}

// floor_small of four values at once, lane by lane the same results.
inline Float4 floor_small(Float4 v) {
    const Int4 small = abs_lanes(v) < splat(FIRST_WHOLE_ONLY);
    const Float4 castable = select(small, v, splat(0.0f));
    const Float4 i = __builtin_convertvector(__builtin_convertvector(castable, Int4), Float4);
    return select(small, i > v ? i - 1.0f : i, v);
}

// sin(2 pi p) for any phase p (cycles): every finite p, with 0 from 2^22 up in magnitude (whole and
// half cycles only), NaN for infinities and NaN. Reduced to a quarter cycle and evaluated by its Taylor
// series to the 11th power: the error stays below 1e-7, the float resolution of the result, at a
// fraction of the cost of the library sine, which matters with up to ten sines per sample in one voice.
inline float sin2pi(float p) {
    // -0.5 .. 0.5 cycles; phases are nearly always within [0, 1) already.
    float x;
    if (p >= 0.0f && p < 1.0f) {
        x = p < 0.5f ? p : p - 1.0f;
    } else if (std::fabs(p) < FIRST_HALF_CYCLES_ONLY) {
        x = p - floor_small(p + 0.5f);  // a float less the whole nearest it: exact
    } else {
        return p - p;  // 0, or NaN for infinities and NaN
    }
    if (x > 0.25f) x = 0.5f - x;
    if (x < -0.25f) x = -0.5f - x;
    const float r = TWO_PI * x;  // -pi/2 .. pi/2
    return r * sine_series(r * r);
}

// sin2pi of four phases at once, lane by lane the same results.
inline Float4 sin2pi(Float4 p) {
    const Float4 within = p < 0.5f ? p : p - 1.0f;
    Float4 x = p >= 0.0f && p < 1.0f ? within : p - floor_small(p + 0.5f);
    x = x > 0.25f ? 0.5f - x : x;
    x = x < -0.25f ? -0.5f - x : x;
    const Float4 r = TWO_PI * x;
    return select(abs_lanes(p) < splat(FIRST_HALF_CYCLES_ONLY), r * sine_series(r * r), p - p);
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
// v - floor(v) of a double: exact for every finite value (0 from 2^52 up in magnitude, where every
// double is whole), NaN for infinities and NaN.
inline double fractional(double v) {
    if (!(std::fabs(v) < 4503599627370496.0)) return v - v;  // 2^52
    const double i = static_cast<double>(static_cast<long long>(v));
    return v - (i > v ? i - 1.0 : i);
}

// 2^n for a whole n in -126..127, built in the exponent bits; for a float or each lane of a vector.
// Any other n (NaN) is taken as 0: the cast to int only sees that range.
inline float pow2_whole(float n) {
    const int whole = n >= -126.0f && n <= 127.0f ? static_cast<int>(n) : 0;
    const auto bits = static_cast<uint32_t>(whole + 127) << 23;
    float scale;
    static_assert(sizeof scale == sizeof bits);
    __builtin_memcpy(&scale, &bits, sizeof scale);
    return scale;
}
inline Float4 pow2_whole(Float4 n) {
    const Float4 whole = select(n >= -126.0f && n <= 127.0f, n, splat(0.0f));
    return reinterpret_cast<Float4>((__builtin_convertvector(whole, Int4) + 127) << 23);
}

// 2^x for -126 <= x <= 127 (beyond, the ends; NaN gives NaN): the integer part goes into the exponent bits,
// the fraction (within +-0.5) through the Taylor series of e^(f ln 2) to the 6th power. Relative error below
// 3e-7 (a pitch error of 0.0003 cent); the stage needs up to four exponentials per sample and this is cheaper
// than the library's. For a float or, lane by lane, a vector of floats.
template <typename Real>
inline Real exp2_fast(Real x) {
    x = x > 127.0f ? Real{} + 127.0f : x;
    x = x < -126.0f ? Real{} - 126.0f : x;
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
