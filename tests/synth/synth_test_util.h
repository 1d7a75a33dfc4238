// Helpers for measuring what the synth produces: instruments with plain settings, rendering into
// buffers, pitch by zero crossings and levels.
#pragma once

#include <cmath>
#include <vector>

#include "project/project_records.h"
#include "synth/multi_synth_voice.h"

namespace kilnmoth::test {

// Modulators that stay out of the way: ENV1 with the given bytes, ENV2 and both LFOs routed nowhere.
inline InstrumentSlot plain_instrument(uint8_t engine, uint8_t a = 0, uint8_t b = 0x80, uint8_t c = 0,
                                       uint8_t d = 0) {
    InstrumentSlot s;
    s.engine = engine;
    s.param_a = a;
    s.param_b = b;
    s.param_c = c;
    s.param_d = d;
    s.cutoff = 0xFF;
    s.resonance = 0;
    s.amp = 0xFF;
    s.pan = 0x80;
    // Attack 1 ms, decay 2.015 s to sustain 0.9, release 10 ms.
    s.modulators[0] = {0, 0, 0x00, 0xFF, 0xF0};
    s.modulators[1] = {0, 0, 0x00, 0x00, 0x00};
    s.modulators[2] = {0, 0, 0, 0, 0};
    s.modulators[3] = {0, 0, 0, 0, 0};
    return s;
}

struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;
};

inline StereoBuffer render(MultiSynthVoice& voice, int frames) {
    StereoBuffer out;
    out.left.reserve(frames);
    out.right.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        const StereoFrame s = voice.render_frame();
        out.left.push_back(s.left);
        out.right.push_back(s.right);
    }
    return out;
}

// Frequency from rising zero crossings (interpolated between samples) over the whole buffer.
inline double zero_crossing_hz(const std::vector<float>& x, double sample_rate) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * sample_rate / (last - first);
}

inline double rms(const std::vector<float>& x, size_t begin = 0, size_t end = 0) {
    if (end == 0 || end > x.size()) end = x.size();
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) sum += static_cast<double>(x[i]) * x[i];
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

inline float peak(const std::vector<float>& x) {
    float p = 0.0f;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Amplitude of the component at hz (a single-bin DFT over the buffer range).
inline double tone_amplitude(const std::vector<float>& x, double hz, double sample_rate, size_t begin = 0,
                             size_t end = 0) {
    if (end == 0 || end > x.size()) end = x.size();
    double re = 0.0, im = 0.0;
    const double w = 2.0 * 3.14159265358979323846 * hz / sample_rate;
    for (size_t i = begin; i < end; ++i) {
        re += x[i] * std::cos(w * static_cast<double>(i));
        im += x[i] * std::sin(w * static_cast<double>(i));
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(end - begin);
}

// Frequency of the waveform's repetition near `expected_hz`: the lag with the highest normalised
// autocorrelation within +-20 % of the expected period, refined by a parabola. Sets `correlation`.
inline double period_hz(const std::vector<float>& x, double sample_rate, double expected_hz, size_t begin,
                        double* correlation = nullptr) {
    const double period = sample_rate / expected_hz;
    const int lo = static_cast<int>(period * 0.8), hi = static_cast<int>(period * 1.2) + 1;
    const size_t n = x.size() - begin - static_cast<size_t>(hi) - 1;
    auto corr = [&](int lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (size_t i = begin; i < begin + n; ++i) {
            xy += static_cast<double>(x[i]) * x[i + lag];
            xx += static_cast<double>(x[i]) * x[i];
            yy += static_cast<double>(x[i + lag]) * x[i + lag];
        }
        return xy / std::sqrt(xx * yy + 1e-30);
    };
    int best = lo;
    double best_value = -2.0;
    for (int lag = lo; lag <= hi; ++lag) {
        const double c = corr(lag);
        if (c > best_value) {
            best_value = c;
            best = lag;
        }
    }
    const double a = corr(best - 1), b = best_value, c = corr(best + 1);
    const double denom = a - 2.0 * b + c;
    const double shift = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
    if (correlation) *correlation = best_value;
    return sample_rate / (best + shift);
}

inline bool all_exact_zero(const std::vector<float>& x) {
    for (float v : x) {
        if (v != 0.0f) return false;
    }
    return true;
}

}  // namespace kilnmoth::test
