#include "dsp_mixer/track_insert_settings.h"

#include <algorithm>
#include <cmath>

namespace kilnmoth {

namespace {

constexpr int INSERT_OFF_FROM = 248;  // crush and decimation bytes at or above this switch the stage off

float unit(uint8_t b) {
    return static_cast<float>(b) / 255.0f;
}

}  // namespace

float eq_band_gain(uint8_t b) {
    if (b == 128) return 0.0f;
    if (b < 128) return -0.85f * static_cast<float>(128 - b) / 128.0f;
    return 3.0f * static_cast<float>(b - 128) / 127.0f;
}

TrackInsertSettings derive_track_insert_settings(const TrackFxParams& params, float sample_rate) {
    TrackInsertSettings s;
    s.eq_enabled = params[0] != 128 || params[1] != 128 || params[2] != 128;
    s.low_gain = eq_band_gain(params[0]);
    s.mid_gain = eq_band_gain(params[1]);
    s.high_gain = eq_band_gain(params[2]);
    s.mid_frequency = 220.0f * std::pow(22.0f, unit(params[3]));
    // A shelf taken as x + g * LP(x) only reaches 1 + g far below the corner, because the low-pass lags in
    // phase: at 50 Hz a full cut leaves 40 % instead of 15 %. Adding k(A - 1) of the same filter's band
    // output, A = sqrt(1 + g), puts the shelf's zeros at the corner times A with the poles' damping, so
    // the whole band sits at 1 + g (15 % .. 4x). The high shelf is the mirror image.
    const float shelf_k = 1.0f / EQ_SHELF_Q;
    s.low_band_mix = shelf_k * (std::sqrt(1.0f + s.low_gain) - 1.0f);
    s.high_band_mix = shelf_k * (std::sqrt(1.0f + s.high_gain) - 1.0f);
    // The band output peaks at Q; scaled by 1/Q the mid band's centre sits at exactly 1 + g.
    s.mid_band_mix = s.mid_gain / EQ_MID_Q;

    s.drive = unit(params[4]);
    s.crush_on = params[5] < INSERT_OFF_FROM;
    if (s.crush_on) {
        // 2 bits at byte 0 up to just under 12 bits at byte 247.
        s.crush_levels = std::exp2(static_cast<float>(params[5]) / 248.0f * 10.0f + 2.0f);
    }
    if (params[6] < INSERT_OFF_FROM) {
        const float span = 1.0f - static_cast<float>(params[6]) / 248.0f;
        s.hold_factor = static_cast<int>(std::lround(span * span * 31.0f + 1.0f));
    } else {
        s.hold_factor = 1;
    }
    s.mix = unit(params[7]);

    const float t = unit(params[8]);
    s.threshold = std::clamp(0.97f * t * t + 0.03f, 0.03f, 1.0f);
    s.ratio = 11.0f * unit(params[9]) + 1.0f;
    s.exponent = 1.0f - 1.0f / s.ratio;
    s.makeup = 1.0f + 0.65f * (1.0f - t) * s.exponent;
    const float release_seconds = 0.48f * unit(params[10]) + 0.02f;
    s.release_factor = std::exp(-(1.0f / sample_rate) / release_seconds);

    s.gate_on = params[11] != 0;
    const float g = unit(params[11]);
    s.gate_floor = 0.18f * g * g;
    return s;
}

}  // namespace kilnmoth
