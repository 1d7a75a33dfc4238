// Band-limited oscillator pieces: the two-sample step correction and the four wavetables
// (triangle, soft saw, organ, hammond). The tables are built once and shared read-only by every
// voice; reading them never allocates.
#pragma once

#include <array>
#include <bit>
#include <memory>
#include <vector>

#include "dsp/signal_math.h"

namespace kilnmoth {

// Two-sample band-limited step correction for a phase p in [0, 1) that advances by inc per sample:
// 2t - t^2 - 1 just after the wrap, (t + 1)^2 just before it, 0 elsewhere.
inline float poly_blep(float p, float inc) {
    if (inc <= 0.0f) return 0.0f;
    if (p < inc) {
        const float t = p / inc;
        return 2.0f * t - t * t - 1.0f;
    }
    if (p > 1.0f - inc) {
        const float t = (p - 1.0f) / inc;
        return (t + 1.0f) * (t + 1.0f);
    }
    return 0.0f;
}

// Saw 2p - 1 with its wrap corrected; p is the phase before this sample's increment.
inline float blep_saw(float p, float inc) {
    return 2.0f * p - 1.0f - poly_blep(p, inc);
}

// +1 while p < w, -1 after, with both edges corrected.
inline float blep_pulse(float p, float inc, float w) {
    float naive = p < w ? 1.0f : -1.0f;
    float q = p - w;
    if (q < 0.0f) q += 1.0f;
    return naive + poly_blep(p, inc) - poly_blep(q, inc);
}

enum class Wavetable { Triangle = 0, SoftSaw = 1, Organ = 2, Hammond = 3 };

class BandLimitedWavetables {
  public:
    static constexpr int TABLE_SIZE = 2048;
    static constexpr int NUM_LEVELS = 10;  // level j holds partials up to 512 >> j
    static constexpr int MAX_PARTIALS = 512;
    static constexpr int NUM_TABLES = 4;

    // Built on first use (call it before the audio thread starts); shared by every voice.
    static std::shared_ptr<const BandLimitedWavetables> shared();

    // The mip level whose highest partial stays below Nyquist for a tone at `inc` cycles per sample.
    static int level_for(float inc) {
        if (!(inc > 0.0f)) return 0;
        const float partials_below_nyquist = 0.5f / inc;
        if (partials_below_nyquist >= static_cast<float>(MAX_PARTIALS)) return 0;
        if (partials_below_nyquist < 2.0f) return NUM_LEVELS - 1;
        const int floor_log2 = std::bit_width(static_cast<unsigned>(partials_below_nyquist)) - 1;
        return NUM_LEVELS - 1 - floor_log2;
    }
    // One linearly interpolated read at phase in [0, 1).
    float read(Wavetable table, int level, float phase) const {
        const float* t = data(table, level);
        const float x = phase * TABLE_SIZE;
        int i = static_cast<int>(x);
        if (i >= TABLE_SIZE) i = TABLE_SIZE - 1;
        if (i < 0) i = 0;
        const float frac = x - static_cast<float>(i);
        return t[i] + (t[i + 1] - t[i]) * frac;
    }
    float read(Wavetable table, float phase, float inc) const { return read(table, level_for(inc), phase); }

    BandLimitedWavetables();  // builds all four tables; a few milliseconds

  private:
    const float* data(Wavetable table, int level) const {
        return &samples_[(static_cast<size_t>(table) * NUM_LEVELS + level) * (TABLE_SIZE + 1)];
    }
    std::vector<float> samples_;  // [table][level][TABLE_SIZE + 1], last sample repeats the first
};

// A wavetable oscillator with its own phase, reading the table after the old phase.
struct WavetableOscillator {
    float phase = 0.0f;
    float level_inc = -1.0f;  // the increment `level` belongs to: the level costs a division
    int level = 0;
    float next(const BandLimitedWavetables& tables, Wavetable table, float hz, float dt) {
        const float inc = hz * dt;
        if (inc != level_inc) {
            level_inc = inc;
            level = BandLimitedWavetables::level_for(inc);
        }
        const float out = tables.read(table, level, phase);
        advance_phase(phase, inc);
        return out;
    }
};

}  // namespace kilnmoth
