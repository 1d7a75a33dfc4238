/*
 * Turns the twelve effect bytes into the ranges the effects work in, mostly by linear scaling of
 * byte / 255, and converts a delay in beats to samples. Nothing here keeps state, and tempo and
 * sample rate enter only in synced_delay_length, so a tempo change needs no new settings.
 */
#include "dsp_mixer/global_fx_settings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kilnmoth {

namespace {

// 1/16, 1/8, dotted 1/8, 1/4, dotted 1/4 and 1/2 note, one per 32 byte values.
constexpr std::array<float, 6> SYNCED_DELAY_BEATS = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f};
constexpr int FREE_TIME_FROM = 192;

float unit(uint8_t b) {
    return static_cast<float>(b) / 255.0f;
}

}  // namespace

float delay_beats_for_byte(uint8_t b) {
    // Below 192, b / 32 is at most 5 and stays inside the table: byte 70 gives index 2, 0.75
    // beats.
    if (b < FREE_TIME_FROM) return SYNCED_DELAY_BEATS[b / 32];
    return 1.5f * unit(b) + 0.5f;
}

GlobalFxSettings derive_global_fx_settings(const GlobalFxParams& params) {
    GlobalFxSettings s;
    s.chorus_rate_hz = 0.1f + 4.2f * unit(params[0]);
    s.chorus_depth = 12.0f + 320.0f * unit(params[1]);
    s.chorus_return = 0.85f * unit(params[2]);
    s.delay_beats = delay_beats_for_byte(params[3]);
    // The cap keeps the loop gain below 1; bytes from 225 up all give 0.88.
    s.delay_feedback = std::min(unit(params[4]), 0.88f);
    s.delay_return = 0.85f * unit(params[5]);
    s.comb_feedback = 0.55f + 0.39f * unit(params[6]);
    s.damping = std::clamp(unit(params[7]), 0.05f, 0.85f);
    s.reverb_return = 0.85f * unit(params[8]);
    s.master_volume = std::min(static_cast<float>(params[9]) / 224.0f, 1.5f);
    s.limiter_threshold = std::clamp(0.15f + 0.8f * unit(params[10]), 0.15f, 0.95f);
    s.ceiling = std::clamp(0.2f + 0.79f * unit(params[11]), 0.2f, 0.99f);
    return s;
}

int synced_delay_length(float sample_rate, float bpm, float beats) {
    // At 48000 Hz, 120 BPM and 0.75 beats this is 24000 * 0.75 = 18000 samples.
    const double samples = static_cast<double>(sample_rate) * 60.0 /
                           std::max(static_cast<double>(bpm), 30.0) * static_cast<double>(beats);
    const double clamped = std::clamp(std::round(samples), static_cast<double>(MIN_DELAY_SAMPLES),
                                      static_cast<double>(MAX_DELAY_SAMPLES));
    return static_cast<int>(clamped);
}

}  // namespace kilnmoth
