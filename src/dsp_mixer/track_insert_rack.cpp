/*
 * Carries one stereo frame through EQ, character stage, envelope follower, gate and compressor, in
 * that order. apply_params derives the settings and filter coefficients, and process_frame
 * combines them with the state kept from frame to frame. The follower listens after the character
 * stage but before the gate, so a closed gate can't hold itself shut. Gate and compressor apply
 * one gain to both sides, which keeps the stereo balance.
 */
#include "dsp_mixer/track_insert_rack.h"

#include <algorithm>
#include <cmath>

#include "dsp/denormals.h"
#include "dsp/fast_tanh.h"

namespace kilnmoth {

namespace {

constexpr float ENVELOPE_ATTACK = 0.015f;  // share of the gap closed per sample while the peak rises
constexpr float GATE_SLEW = 0.008f;        // a 125-sample time constant towards open or shut

float effective_rate(float sample_rate) {
    return sample_rate >= MIN_DSP_SAMPLE_RATE ? sample_rate : MIN_DSP_SAMPLE_RATE;  // also catches NaN
}

}  // namespace

TrackInsertRack::TrackInsertRack(float sample_rate) : sample_rate_(effective_rate(sample_rate)) {
    // Needs sample_rate_ already set, because the filter coefficients and the release factor are
    // derived from it.
    apply_params(DEFAULT_TRACK_FX_PARAMS);
}

void TrackInsertRack::apply_params(const TrackFxParams& params) {
    settings_ = derive_track_insert_settings(params, sample_rate_);
    held_shaped_valid_ = false;  // new crush or drive settings reshape the held value
    // Only the mid band moves; update skips the tangent when nothing changed.
    eq_low_.update(EQ_LOW_SHELF_HZ, EQ_SHELF_Q, sample_rate_);
    eq_mid_.update(settings_.mid_frequency, EQ_MID_Q, sample_rate_);
    eq_high_.update(EQ_HIGH_SHELF_HZ, EQ_SHELF_Q, sample_rate_);
    eq_lanes_.set_lane(0, eq_low_);
    eq_lanes_.set_lane(1, eq_mid_);
    eq_lanes_.set_lane(2, eq_high_);
}

void TrackInsertRack::reset() {
    for (SvfLaneState& bands : eq_) bands.reset();
    hold_value_ = {};
    held_shaped_valid_ = false;
    hold_counter_ = 0;
    envelope_ = 0.0f;
    gate_gain_ = 0.0f;
}

float TrackInsertRack::equalise(SvfLaneState& bands, float x) const {
    Float4 band, low;
    // One tick runs all three filters on the same input, so the bands add in parallel and zero
    // gains return x unchanged.
    bands.tick(splat(x), eq_lanes_, band, low);
    const float high = x - eq_high_.k * band[2] - low[2];
    return x + settings_.low_gain * low[0] + settings_.low_band_mix * band[0] +
           settings_.mid_band_mix * band[1] + settings_.high_gain * high + settings_.high_band_mix * band[2];
}

StereoFrame TrackInsertRack::shape(StereoFrame stage) const {
    if (settings_.crush_on) {
        const float levels = settings_.crush_levels;
        // Rounds to a grid of 1 / levels: at 4 levels, 0.3 becomes 1.2, rounds to 1 and leaves as
        // 0.25.
        stage.left = std::nearbyint(stage.left * levels) / levels;
        stage.right = std::nearbyint(stage.right * levels) / levels;
    }
    const float d = settings_.drive;
    if (d > 0.002f) {
        const float k = 10.0f * d + 1.0f;
        const float bias = 0.08f * d;
        const float norm = 1.0f / (1.4f * d + 1.0f);
        const float tanh_bias = fast_tanh(bias);
        // Mirrored bias on the two sides: asymmetric clipping that stays at zero for silence.
        stage.left = norm * (fast_tanh(k * stage.left + bias) - tanh_bias);
        stage.right = norm * (fast_tanh(k * stage.right - bias) + tanh_bias);
    }
    return stage;
}

StereoFrame TrackInsertRack::character(StereoFrame x) {
    StereoFrame stage;
    if (settings_.hold_factor >= 2) {
        // A held value is crushed and driven once, not again on every frame it repeats.
        if (hold_counter_ == 0) {
            hold_value_ = x;
            held_shaped_valid_ = false;
        }
        if (!held_shaped_valid_) {
            held_shaped_ = shape(hold_value_);
            held_shaped_valid_ = true;
        }
        stage = held_shaped_;
        // A factor of 4 takes a new value on each fourth frame. The modulo also brings the counter
        // back into range after the factor is lowered: 20 with a factor of 4 goes to 1.
        hold_counter_ = (hold_counter_ + 1) % settings_.hold_factor;
    } else {
        stage = shape(x);
    }
    const float mix = settings_.mix;
    // The dry share is the current frame, not the held one, so decimation affects the wet part
    // alone.
    return {x.left * (1.0f - mix) + stage.left * mix, x.right * (1.0f - mix) + stage.right * mix};
}

StereoFrame TrackInsertRack::process_frame(float left, float right) {
    StereoFrame f{left, right};
    if (settings_.eq_enabled) {
        f.left = equalise(eq_[0], f.left);
        f.right = equalise(eq_[1], f.right);
    }

    const bool mix_on = settings_.mix > 0.001f;
    const bool shaping = settings_.drive > 0.002f || settings_.crush_on || settings_.hold_factor >= 2;
    if (mix_on && shaping) f = character(f);

    const float peak = std::max(std::fabs(f.left), std::fabs(f.right));
    if (peak > envelope_) {
        envelope_ += (peak - envelope_) * ENVELOPE_ATTACK;
    } else {
        envelope_ = flush_denormal(envelope_ * settings_.release_factor);
    }

    if (settings_.gate_on) {
        const float target = envelope_ >= settings_.gate_floor ? 1.0f : 0.0f;
        // From shut, the gain reaches about 63 % after 125 frames of an open target. With the gate
        // off it is neither moved nor applied.
        gate_gain_ = flush_denormal(gate_gain_ + (target - gate_gain_) * GATE_SLEW);
        f.left *= gate_gain_;
        f.right *= gate_gain_;
    }

    if (envelope_ > settings_.threshold && settings_.exponent > 0.01f) {
        // Envelope 0.8 over threshold 0.2 at ratio 4 gives 4 to the power -0.75, about 0.354,
        // before make-up: a level 4 times over the threshold ends about 1.41 times over.
        const float gain = std::pow(envelope_ / std::max(settings_.threshold, 0.001f), -settings_.exponent) *
                           settings_.makeup;
        f.left *= gain;
        f.right *= gain;
    } else if (peak > 0.0001f && settings_.makeup > 1.01f) {
        // Sound below the threshold gets the same make-up, so the gain doesn't jump as the
        // envelope crosses it. An exponent of 0.01 or less keeps make-up under 1.01, so an
        // uncompressed track passes unchanged.
        f.left *= settings_.makeup;
        f.right *= settings_.makeup;
    }
    return f;
}

}  // namespace kilnmoth
