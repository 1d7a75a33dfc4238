// Small per-sample helpers shared by every engine: clamping, phase wrapping, one-cycle sines.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace kilnmoth {

struct StereoSample {
    float left = 0.0f;
    float right = 0.0f;
};

inline constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

inline float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// sin(2 pi p)
inline float sin2pi(float p) { return std::sin(TWO_PI * p); }

// Advances a phase in [0, 1) by inc and wraps it back into [0, 1); reports whether it wrapped.
inline bool advance_phase(float& phase, float inc) {
    phase += inc;
    if (phase >= 1.0f) {
        phase -= std::floor(phase);
        return true;
    }
    if (phase < 0.0f) phase -= std::floor(phase);
    return false;
}

inline float fractional(float v) { return v - std::floor(v); }
inline double fractional(double v) { return v - std::floor(v); }

// Nearest integer, halves away from zero.
inline int round_to_int(float v) { return static_cast<int>(std::lround(v)); }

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
inline float note_to_hz(float semitones) { return 440.0f * std::exp2((semitones - 69.0f) / 12.0f); }

}  // namespace kilnmoth
