// Helpers for measuring what the synth produces: instruments with plain settings, rendering into
// buffers (support/signal_measure.h measures them).
#pragma once

#include <cmath>
#include <vector>

#include "project/project_records.h"
#include "support/signal_measure.h"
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

inline bool all_exact_zero(const std::vector<float>& x) {
    for (float v : x) {
        if (v != 0.0f) return false;
    }
    return true;
}

}  // namespace kilnmoth::test
