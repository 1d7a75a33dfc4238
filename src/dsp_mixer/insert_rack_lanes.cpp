/*
 * Runs an insert chain of equaliser, crush, hold and drive, gate and compressor on several stereo
 * signals at once, one per vector lane. apply_params spreads a lane's settings over the vectors
 * and turns each on/off choice into a lane mask. process_frame works a stage out for all lanes as
 * soon as one needs it, then uses the mask to keep the result only where it applies. Filters,
 * holds, envelope and gate carry state from frame to frame, and lanes left out of a frame keep
 * theirs unchanged.
 */
#include "dsp_mixer/insert_rack_lanes.h"

#include <algorithm>

#include "dsp/denormals.h"
#include "dsp/exp_log_lanes.h"
#include "dsp/fast_tanh.h"

namespace kilnmoth {

namespace {

constexpr float ENVELOPE_ATTACK = 0.015f;  // share of the gap closed per sample while the peak rises
constexpr float GATE_SLEW = 0.008f;        // a 125-sample time constant towards open or shut

float effective_rate(float sample_rate) {
    return sample_rate >= MIN_DSP_SAMPLE_RATE ? sample_rate : MIN_DSP_SAMPLE_RATE;  // also catches NaN
}

// On has to be all ones, not 1, because select blends bit by bit.
int32_t lane_flag(bool on) {
    return on ? -1 : 0;
}

}  // namespace

InsertRackLanes::InsertRackLanes(float sample_rate) : sample_rate_(effective_rate(sample_rate)) {
    // The shelves sit at constant corners, so their coefficients are set once for every lane;
    // apply_params replaces only those of the mid band, index 1.
    eq_low_.update(EQ_LOW_SHELF_HZ, EQ_SHELF_Q, sample_rate_);
    eq_high_.update(EQ_HIGH_SHELF_HZ, EQ_SHELF_Q, sample_rate_);
    for (int lane = 0; lane < RACK_LANES; ++lane) {
        eq_coefficients_[0].set_lane(lane, eq_low_);
        eq_coefficients_[2].set_lane(lane, eq_high_);
        apply_params(lane, DEFAULT_TRACK_FX_PARAMS);
    }
}

// Replaces one lane's settings and leaves its running state alone, apart from marking the held
// shaped value as stale.
void InsertRackLanes::apply_params(int lane, const TrackFxParams& params) {
    const TrackInsertSettings s = derive_track_insert_settings(params, sample_rate_);
    settings_[static_cast<std::size_t>(lane)] = s;
    // Only the mid band moves; update skips the tangent when nothing changed.
    SvfCoefficients& mid = eq_mid_[static_cast<std::size_t>(lane)];
    mid.update(s.mid_frequency, EQ_MID_Q, sample_rate_);
    eq_coefficients_[1].set_lane(lane, mid);

    Lanes& l = lanes_;
    l.eq_on[lane] = lane_flag(s.eq_enabled);
    l.low_gain[lane] = s.low_gain;
    l.low_band_mix[lane] = s.low_band_mix;
    l.mid_band_mix[lane] = s.mid_band_mix;
    l.high_gain[lane] = s.high_gain;
    l.high_band_mix[lane] = s.high_band_mix;
    const bool drive = s.drive > 0.002f;
    // The stage counts as on only if some of it is mixed in and at least one of drive, crush and
    // hold has an effect.
    l.character_on[lane] = lane_flag(s.mix > 0.001f && (drive || s.crush_on || s.hold_factor >= 2));
    l.mix[lane] = s.mix;
    l.crush_on[lane] = lane_flag(s.crush_on);
    l.crush_levels[lane] = s.crush_levels;
    l.drive_on[lane] = lane_flag(drive);
    // A drive of 0.5 gives an input gain of 6, a bias of 0.04 and an output scale of 1 / 1.7,
    // about 0.59.
    l.drive_k[lane] = 10.0f * s.drive + 1.0f;
    l.drive_bias[lane] = 0.08f * s.drive;
    l.drive_norm[lane] = 1.0f / (1.4f * s.drive + 1.0f);
    // What the bias alone produces; shape takes it off again so that zero input gives zero output.
    l.drive_tanh_bias[lane] = fast_tanh(l.drive_bias[lane]);
    l.hold_on[lane] = lane_flag(s.hold_factor >= 2);
    l.release_factor[lane] = s.release_factor;
    l.gate_on[lane] = lane_flag(s.gate_on);
    l.gate_floor[lane] = s.gate_floor;
    l.compress_on[lane] = lane_flag(s.exponent > 0.01f);
    l.threshold[lane] = s.threshold;
    // Divisor of the compressor's ratio, kept at 0.001 or more so that a threshold of zero cannot
    // cause a division by zero.
    l.threshold_floor[lane] = std::max(s.threshold, 0.001f);
    l.exponent[lane] = s.exponent;
    l.makeup[lane] = s.makeup;
    l.makeup_on[lane] = lane_flag(s.makeup > 1.01f);
    held_shaped_valid_[lane] = 0;  // new crush or drive settings reshape the held value
}

// Clears the signal state of one lane and keeps its settings. The zero counter makes the next held
// frame start a new hold, and the gate begins shut, so a gated lane fades in.
void InsertRackLanes::reset(int lane) {
    for (std::array<SvfLaneState, 3>& side : eq_) {
        for (SvfLaneState& band : side) band.ic1eq[lane] = band.ic2eq[lane] = 0.0f;
    }
    hold_value_.left[lane] = hold_value_.right[lane] = 0.0f;
    held_shaped_valid_[lane] = 0;
    hold_counter_[static_cast<std::size_t>(lane)] = 0;
    envelope_[lane] = 0.0f;
    gate_gain_[lane] = 0.0f;
}

// x plus each band's share; the filters of the lanes outside `run` keep their state.
[[gnu::always_inline]] inline Float4 InsertRackLanes::equalise(std::array<SvfLaneState, 3>& bands, Float4 x,
                                                               Int4 run) const {
    std::array<Float4, 3> band, low;
    for (std::size_t b = 0; b < 3; ++b) {
        // tick advances every lane, so the earlier state is kept to be put back in the lanes
        // outside `run`.
        const SvfLaneState before = bands[b];
        bands[b].tick(x, eq_coefficients_[b], band[b], low[b]);
        bands[b].ic1eq = select(run, bands[b].ic1eq, before.ic1eq);
        bands[b].ic2eq = select(run, bands[b].ic2eq, before.ic2eq);
    }
    const Lanes& l = lanes_;
    // High-pass as input - k * band - low; one k serves all lanes because they share the shelf's
    // Q.
    const Float4 high = x - splat(eq_high_.k) * band[2] - low[2];
    return x + l.low_gain * low[0] + l.low_band_mix * band[0] + l.mid_band_mix * band[1] +
           l.high_gain * high + l.high_band_mix * band[2];
}

// Crushes, then drives, without changing any state, so character can apply it to the current frame
// or to a held one.
[[gnu::always_inline]] inline StereoLanes InsertRackLanes::shape(StereoLanes stage) const {
    const Lanes& l = lanes_;
    if (any_lane(l.crush_on)) {
        const Float4 levels = l.crush_levels;
        // Rounds to steps of 1 / levels: with 8 levels, 0.3 becomes 2.4, then 2, then 0.25.
        // Whatever the division gives in lanes without crush is discarded by select.
        stage.left = select(l.crush_on, round_half_even(stage.left * levels) / levels, stage.left);
        stage.right = select(l.crush_on, round_half_even(stage.right * levels) / levels, stage.right);
    }
    if (any_lane(l.drive_on)) {
        // Mirrored bias on the two sides: asymmetric clipping that stays at zero for silence.
        const Float4 left = fast_tanh(l.drive_k * stage.left + l.drive_bias);
        const Float4 right = fast_tanh(l.drive_k * stage.right - l.drive_bias);
        stage.left = select(l.drive_on, l.drive_norm * (left - l.drive_tanh_bias), stage.left);
        stage.right = select(l.drive_on, l.drive_norm * (right + l.drive_tanh_bias), stage.right);
    }
    return stage;
}

// Returns the dry/wet mix for the lanes in `run`; the caller discards the others. Lanes that hold
// repeat one shaped frame for hold_factor frames, while the rest are shaped every frame.
[[gnu::always_inline]] inline StereoLanes InsertRackLanes::character(StereoLanes x, Int4 run) {
    const Lanes& l = lanes_;
    const Int4 hold = l.hold_on & run;
    StereoLanes stage = x;
    if (!any_lane(hold)) {
        stage = shape(x);
    } else {
        // A held value is crushed and driven once, not again on every frame it repeats: the frame is
        // shaped only where a hold starts or nothing is held.
        unsigned restarts = 0;
        for (int i = 0; i < RACK_LANES; ++i) {
            if (!hold[i]) continue;
            int& counter = hold_counter_[static_cast<std::size_t>(i)];
            // A hold starts when the counter is 0: with a factor of 3 it runs 0, 1, 2, 0, so every
            // third frame is taken.
            restarts |= counter == 0 ? 1u << i : 0u;
            // hold_on guarantees a factor of at least 2 here. The remainder also brings a counter
            // left over from a larger factor back into range.
            counter = (counter + 1) % settings_[static_cast<std::size_t>(i)].hold_factor;
        }
        const Int4 restart = lane_mask(restarts);
        if (any_lane(restart | (run & ~hold))) stage = shape(x);
        // The unshaped input is kept too, so that it can be shaped afresh if the settings change
        // before the hold ends.
        hold_value_.left = select(restart, x.left, hold_value_.left);
        hold_value_.right = select(restart, x.right, hold_value_.right);
        held_shaped_.left = select(restart, stage.left, held_shaped_.left);
        held_shaped_.right = select(restart, stage.right, held_shaped_.right);
        held_shaped_valid_ |= restart;
        const Int4 reshape = hold & ~held_shaped_valid_;
        if (any_lane(reshape)) {  // new settings in the middle of a hold
            const StereoLanes reshaped = shape(hold_value_);
            held_shaped_.left = select(reshape, reshaped.left, held_shaped_.left);
            held_shaped_.right = select(reshape, reshaped.right, held_shaped_.right);
            held_shaped_valid_ |= reshape;
        }
        stage.left = select(hold, held_shaped_.left, stage.left);
        stage.right = select(hold, held_shaped_.right, stage.right);
    }
    // The dry share is the current frame, not the held one.
    const Float4 dry = splat(1.0f) - l.mix;
    return {x.left * dry + stage.left * l.mix, x.right * dry + stage.right * l.mix};
}

// Bit i of `lanes` runs lane i; a lane whose bit is clear returns its input untouched. The order
// matters: the envelope is measured after equaliser and character, and both gate and compressor
// depend on it.
StereoLanes InsertRackLanes::process_frame(StereoLanes in, unsigned lanes) {
    const Lanes& l = lanes_;
    const Int4 run = lane_mask(lanes);
    StereoLanes f = in;
    const Int4 eq = l.eq_on & run;
    if (any_lane(eq)) {
        f.left = select(eq, equalise(eq_[0], f.left, eq), f.left);
        f.right = select(eq, equalise(eq_[1], f.right, eq), f.right);
    }

    const Int4 character_run = l.character_on & run;
    if (any_lane(character_run)) {
        const StereoLanes c = character(f, character_run);
        f.left = select(character_run, c.left, f.left);
        f.right = select(character_run, c.right, f.right);
    }

    const Float4 left_magnitude = abs_lanes(f.left);
    const Float4 right_magnitude = abs_lanes(f.right);
    // The louder side drives one envelope for both, so gate and compressor give left and right the
    // same gain and the stereo image stays put.
    const Float4 peak = select(left_magnitude < right_magnitude, right_magnitude, left_magnitude);
    // Rising closes 1.5 % of the gap per frame, so a peak of 1 lifts an envelope of 0 to 0.015.
    // Falling is a plain decay that ignores the peak. This runs even with gate and compressor off,
    // so the level is current when they are switched on.
    const Float4 rising = envelope_ + (peak - envelope_) * splat(ENVELOPE_ATTACK);
    const Float4 falling = flush_denormals(envelope_ * l.release_factor);
    envelope_ = select(run, select(peak > envelope_, rising, falling), envelope_);

    const Int4 gate = l.gate_on & run;
    if (any_lane(gate)) {
        const Float4 target = select(envelope_ >= l.gate_floor, splat(1.0f), splat(0.0f));
        // The gain glides instead of jumping, which would click: from 0 towards open it is 0.008
        // after one frame and about 0.63 after 125.
        gate_gain_ =
            select(gate, flush_denormals(gate_gain_ + (target - gate_gain_) * splat(GATE_SLEW)), gate_gain_);
        f.left = select(gate, f.left * gate_gain_, f.left);
        f.right = select(gate, f.right * gate_gain_, f.right);
    }

    const Int4 compress = (envelope_ > l.threshold) & l.compress_on & run;
    // Makeup alone is for lanes the compressor leaves alone in this frame, and the peak test keeps
    // it from lifting near-silence. No lane is in both masks.
    const Int4 makeup = ~compress & (peak > splat(0.0001f)) & l.makeup_on & run;
    if (any_lane(compress | makeup)) {
        Float4 gain = l.makeup;
        if (any_lane(compress)) {
            // (envelope / threshold)^-exponent as 2^(-exponent log2(envelope / threshold)). Outside
            // `compress` the ratio could be below the smallest normal float; it is not used there.
            const Float4 ratio = select(compress, envelope_ / l.threshold_floor, splat(1.0f));
            // An envelope at twice the threshold with exponent 0.5 gives 2^-0.5, about 0.71, times
            // the makeup. Lanes outside `compress` keep the plain makeup gain.
            gain = select(compress, exp2_lanes(-l.exponent * log2_lanes(ratio)) * l.makeup, gain);
        }
        const Int4 gained = compress | makeup;
        f.left = select(gained, f.left * gain, f.left);
        f.right = select(gained, f.right * gain, f.right);
    }
    return f;
}

}  // namespace kilnmoth
