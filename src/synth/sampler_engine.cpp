#include "synth/sampler_engine.h"

#include <algorithm>
#include <cmath>

#include "synth/cut_fades.h"
#include "synth/sample_reader.h"

namespace kilnmoth {

namespace {

enum SamplerMode {
    FWD_ONE_SHOT = 0,
    FWD_LOOP,
    REV_ONE_SHOT,
    PING_PONG_LOOP,
    SLICE_4,
    SLICE_8,
    SLICE_16_BREAK,
    SLICE_16_LOOP
};

constexpr int SLICE_COUNTS[8] = {0, 0, 0, 0, 4, 8, 16, 16};
constexpr float FIXED_PITCH_NOTE = 108.0f;  // notes from C-8 up play the whole slot unpitched
constexpr double STORED_RATE = 48000.0;     // samples are stored at 48 kHz

}  // namespace

SamplerEngine::SamplerEngine(float sample_rate, const PreallocatedSamplePool* pool)
    : stage_(sample_rate),
      pool_(pool),
      fade_out_frames_(fade_frames(CUT_FADE_OUT_SECONDS, stage_.sample_rate())),
      fade_in_frames_(fade_frames(CUT_FADE_IN_SECONDS, stage_.sample_rate())) {}

void SamplerEngine::apply_instrument_params(const InstrumentSlot& slot) {
    stage_.apply_instrument_params(slot);
    mode_ = slot.param_a % 8;
    slot_ = slot.param_b / 16;
    start_fraction_ = static_cast<float>(slot.param_b % 16) * 0.0625f;
    length_fraction_ = std::clamp(slot.param_c / 255.0f, 0.05f, 1.0f);
    pitch_offset_ = (static_cast<float>(slot.param_d) - 128.0f) * 0.125f;
}

void SamplerEngine::note_on(float note, float velocity) {
    // A note restarting a sounding sample: the old sound fades out under the new one.
    if (active_ && !stage_.amp_envelope_idle()) retire_playhead(playback_rate() * direction_);
    stage_.note_on(note, velocity);
    const uint64_t length = pool_ ? pool_->length(slot_) : 0;
    if (length < 4) {
        active_ = false;
        return;
    }
    const double L = static_cast<double>(length);
    const double M = L - 1.0;
    direction_ = 1.0;
    if (note >= FIXED_PITCH_NOTE) {
        fixed_pitch_ = true;
        region_start_ = 0.0;
        region_end_ = std::max(M, 1.0);
        position_ = 0.0;
    } else if (SLICE_COUNTS[mode_] > 0) {
        const int k = SLICE_COUNTS[mode_];
        fixed_pitch_ = true;
        const double h = std::max(L / k, 1.0);
        const int index = std::max(round_to_int(note), 0) % k;
        region_start_ = index * h;
        region_end_ = std::max(region_start_ + 1.0, std::min(region_start_ + length_fraction_ * h, M));
        position_ = region_start_;
    } else {
        fixed_pitch_ = false;
        region_start_ = std::clamp(static_cast<double>(start_fraction_) * (L - 2.0), 0.0, L - 2.0);
        region_end_ =
            std::max(region_start_ + 1.0,
                     std::min(region_start_ + length_fraction_ * std::max(M - region_start_, 1.0), M));
        if (mode_ == REV_ONE_SHOT) {
            position_ = region_end_;
            direction_ = -1.0;
        } else {
            position_ = region_start_;
        }
    }
    active_ = true;
    loop_seam_.set_region(region_start_, mode_ == FWD_LOOP ? region_end_ : region_start_);
    // Starting inside the material would jump from silence to the sample's value: fade in briefly.
    // From the slot's first sample the material's own attack plays untouched.
    fade_in_left_ = position_ > 0.0 ? fade_in_frames_ : 0;
}

void SamplerEngine::retire_playhead(double step) {
    tail_ = FadingTail{slot_, position_, step, fade_out_frames_};
}

float SamplerEngine::next_tail_sample() {
    const uint64_t length = pool_ ? pool_->length(tail_.slot) : 0;
    const float gain = static_cast<float>(tail_.frames_left) / static_cast<float>(fade_out_frames_ + 1);
    --tail_.frames_left;
    if (length < 4) return 0.0f;
    const float s = read_sample_hermite(*pool_, tail_.slot, length, tail_.position);
    tail_.position += tail_.step;
    return gain * s;
}

double SamplerEngine::playback_rate() const {
    float p = stage_.pitch_offsets() + pitch_offset_;
    if (!fixed_pitch_) p += stage_.note() - 60.0f;
    // Four times faster at most, eight times slower at least.
    const double speed = std::clamp(std::exp2(static_cast<double>(p) / 12.0), 0.125, 4.0);
    return speed * (STORED_RATE / stage_.sample_rate());
}

void SamplerEngine::apply_edge_rule(double y) {
    const double a = region_start_;
    const double b = region_end_;
    const double step = y - position_;
    switch (mode_) {
        case REV_ONE_SHOT:
            if (y <= a) active_ = false;
            break;
        case PING_PONG_LOOP:
        case SLICE_16_LOOP:
            if (y >= b) {
                y = b;
                direction_ = -1.0;
            } else if (y <= a) {
                y = a;
                direction_ = 1.0;
            }
            break;
        case FWD_LOOP:
            if (y >= b) y = a + std::fmod(y - a, std::max(b - a, 1.0));
            break;
        default:
            if (y >= b) active_ = false;
            break;
    }
    position_ = y;
    // A one-shot edge usually falls inside the material: play on past it while fading out.
    if (!active_) retire_playhead(step);
}

UnstagedFrame SamplerEngine::render_unstaged() {
    if (!active_ && !fading_out()) return {};
    if (stage_.amp_envelope_idle()) {
        active_ = false;
        tail_.frames_left = 0;
        return {};
    }
    const uint64_t length = active_ && pool_ ? pool_->length(slot_) : 0;
    const bool playing = active_ && length >= 4;
    if (!playing && !fading_out()) return {};
    const ModulationFrame& mod = stage_.tick_modulators(false);  // the modulated pitch is not used here
    float s = 0.0f;
    if (playing) {
        s = read_sample_hermite(*pool_, slot_, length, position_);
        s = loop_seam_.blend(s, *pool_, slot_, length, position_);
        if (fade_in_left_ > 0) {
            s *= 1.0f - static_cast<float>(fade_in_left_) / static_cast<float>(fade_in_frames_ + 1);
            --fade_in_left_;
        }
    }
    // The tail is read before the edge rule can replace it with the sound that just ended.
    if (fading_out()) s += next_tail_sample();
    if (playing) apply_edge_rule(position_ + playback_rate() * direction_);
    return {{s, s}, mod, &stage_};
}

}  // namespace kilnmoth
