// One track's insert rack written plainly, a float at a time with the library's pow, tanh and nearbyint
// and a scalar filter per band: the oracle the rack in vector lanes is measured against. Same stages in the
// same order as the lanes: EQ, character (decimation, crush, asymmetric drive, wet/dry), envelope
// follower, gate, compressor with make-up gain.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/denormals.h"
#include "dsp/state_variable_filter.h"
#include "dsp/stereo_frame.h"
#include "dsp_mixer/track_insert_settings.h"

namespace kilnmoth::testing {

// Carries one stereo frame at a time through the stages. apply_params derives settings and filter
// coefficients from the parameter bytes, and process_frame uses them until the next call. Both
// sides share the coefficients but keep their own filter state. The louder side after the
// character stage drives a single envelope, so gate and compressor scale left and right alike.
// Filters, hold counter, envelope and gate gain survive apply_params; the cached shaped frame is
// dropped.
class ScalarInsertRack {
  public:
    // NaN fails this comparison too, so it falls back to the minimum rate. The body needs rate_
    // already set.
    explicit ScalarInsertRack(float sample_rate)
        : rate_(sample_rate >= MIN_DSP_SAMPLE_RATE ? sample_rate : MIN_DSP_SAMPLE_RATE) {
        apply_params(DEFAULT_TRACK_FX_PARAMS);
    }

    void apply_params(const TrackFxParams& params) {
        s_ = derive_track_insert_settings(params, rate_);
        held_shaped_valid_ = false;
        low_.update(EQ_LOW_SHELF_HZ, EQ_SHELF_Q, rate_);
        mid_.update(s_.mid_frequency, EQ_MID_Q, rate_);
        high_.update(EQ_HIGH_SHELF_HZ, EQ_SHELF_Q, rate_);
    }

    StereoFrame process_frame(float left, float right) {
        StereoFrame f{left, right};
        if (s_.eq_enabled) {
            f.left = equalise(eq_[0], f.left);
            f.right = equalise(eq_[1], f.right);
        }
        // With nothing to shape, skipping the wet/dry sum keeps the frame bit-exact. The hold
        // counter also stands still meanwhile.
        const bool shaping = s_.drive > 0.002f || s_.crush_on || s_.hold_factor >= 2;
        if (s_.mix > 0.001f && shaping) f = character(f);

        const float peak = std::max(std::fabs(f.left), std::fabs(f.right));
        // Rising peaks close 1.5% of the gap per frame: from 0, a peak of 1 gives 0.015, then
        // 0.029775. An equal or lower peak takes the release branch.
        envelope_ = peak > envelope_ ? envelope_ + (peak - envelope_) * 0.015f
                                     : flush_denormal(envelope_ * s_.release_factor);
        if (s_.gate_on) {
            const float target = envelope_ >= s_.gate_floor ? 1.0f : 0.0f;
            gate_gain_ = flush_denormal(gate_gain_ + (target - gate_gain_) * 0.008f);
            f.left *= gate_gain_;
            f.right *= gate_gain_;
        }
        float gain = 1.0f;
        // At ten times the threshold with exponent 11/12 the gain is 10^(-11/12), about 0.121,
        // before make-up.
        if (envelope_ > s_.threshold && s_.exponent > 0.01f)
            gain = std::pow(envelope_ / std::max(s_.threshold, 0.001f), -s_.exponent) * s_.makeup;
        else if (peak > 0.0001f && s_.makeup > 1.01f)
            gain = s_.makeup;
        return {f.left * gain, f.right * gain};
    }

    float envelope() const { return envelope_; }
    float gate_gain() const { return gate_gain_; }

  private:
    struct Bands {
        SvfState low, mid, high;
    };

    float equalise(Bands& b, float x) {
        float low_band, low, mid_band, mid_low, high_band, high_low;
        b.low.tick(x, low_, low_band, low);
        b.mid.tick(x, mid_, mid_band, mid_low);
        b.high.tick(x, high_, high_band, high_low);
        // The high output is what remains of x after band and low. All three filters read the same
        // x and add to it, so zero gains return x.
        const float high = x - high_.k * high_band - high_low;
        return x + s_.low_gain * low + s_.low_band_mix * low_band + s_.mid_band_mix * mid_band +
               s_.high_gain * high + s_.high_band_mix * high_band;
    }

    StereoFrame shape(StereoFrame x) const {
        if (s_.crush_on) {
            x.left = std::nearbyint(x.left * s_.crush_levels) / s_.crush_levels;
            x.right = std::nearbyint(x.right * s_.crush_levels) / s_.crush_levels;
        }
        if (s_.drive > 0.002f) {
            const float k = 10.0f * s_.drive + 1.0f;
            const float bias = 0.08f * s_.drive;
            const float norm = 1.0f / (1.4f * s_.drive + 1.0f);
            // Subtracting tanh(bias) maps silence to zero. The right side uses the opposite bias,
            // mirroring the left curve.
            x.left = norm * (std::tanh(k * x.left + bias) - std::tanh(bias));
            x.right = norm * (std::tanh(k * x.right - bias) + std::tanh(bias));
        }
        return x;
    }

    StereoFrame character(StereoFrame x) {
        StereoFrame stage;
        if (s_.hold_factor >= 2) {
            if (hold_counter_ == 0) {
                // The frame is stored unshaped so that new drive or crush settings can reshape it
                // in the middle of a hold.
                hold_value_ = x;
                held_shaped_valid_ = false;
            }
            if (!held_shaped_valid_) {
                held_shaped_ = shape(hold_value_);
                held_shaped_valid_ = true;
            }
            stage = held_shaped_;
            hold_counter_ = (hold_counter_ + 1) % s_.hold_factor;
        } else {
            stage = shape(x);
        }
        return {x.left * (1.0f - s_.mix) + stage.left * s_.mix,
                x.right * (1.0f - s_.mix) + stage.right * s_.mix};
    }

    float rate_;
    TrackInsertSettings s_;
    SvfCoefficients low_, mid_, high_;
    std::array<Bands, 2> eq_{};  // left, right
    StereoFrame hold_value_{};
    StereoFrame held_shaped_{};
    bool held_shaped_valid_ = false;
    int hold_counter_ = 0;
    float envelope_ = 0.0f;
    float gate_gain_ = 0.0f;
};

}  // namespace kilnmoth::testing
