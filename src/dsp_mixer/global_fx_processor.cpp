/*
 * Runs chorus, delay and reverb on their own buses each frame, adds their returns to the dry sum,
 * scales the mix by the master volume and passes it through the limiter. New parameters and a new
 * tempo both end in update_delay_length, because the delay's length depends on the two together.
 * Alongside the audio, process_frame counts how many frames in a row have been quiet.
 */
#include "dsp_mixer/global_fx_processor.h"

#include <algorithm>
#include <cmath>

namespace kilnmoth {

namespace {

float peak(StereoFrame f) {
    return std::max(std::fabs(f.left), std::fabs(f.right));
}

float effective_rate(float sample_rate) {
    return sample_rate >= 8000.0f ? sample_rate : 8000.0f;  // also catches NaN
}

}  // namespace

GlobalFxProcessor::GlobalFxProcessor(float sample_rate)
    : sample_rate_(effective_rate(sample_rate)), delay_(sample_rate_) {
    // This also sets the first delay length, from the tempo bpm_ was initialised with.
    apply_params(DEFAULT_GLOBAL_FX);
}

void GlobalFxProcessor::apply_params(const GlobalFxParams& params) {
    settings_ = derive_global_fx_settings(params);
    update_delay_length();
}

void GlobalFxProcessor::set_bpm(float bpm) {
    // A tempo that is not a number keeps the previous one rather than poisoning the delay length.
    if (!std::isfinite(bpm)) return;
    bpm_ = std::clamp(bpm, MIN_BPM, MAX_BPM);
    update_delay_length();
}

void GlobalFxProcessor::update_delay_length() {
    delay_.set_length(synced_delay_length(sample_rate_, bpm_, settings_.delay_beats));
}

void GlobalFxProcessor::reset() {
    chorus_.reset();
    delay_.reset();
    reverb_.reset();
    limiter_.reset();
    // After a reset no tail has to be waited out, so the count starts at its full value.
    quiet_frames_ = DELAY_LINE_SAMPLES;
}

void GlobalFxProcessor::skip_silent_frames(uint64_t frames) {
    chorus_.advance_lfo(frames, settings_.chorus_rate_hz, sample_rate_);
}

StereoFrame GlobalFxProcessor::process_frame(StereoFrame dry, StereoFrame chorus_bus, StereoFrame delay_bus,
                                             StereoFrame reverb_send) {
    const StereoFrame chorus =
        chorus_.process(chorus_bus, settings_.chorus_rate_hz, settings_.chorus_depth, sample_rate_);
    const StereoFrame echo = delay_.process(delay_bus, settings_.delay_feedback);
    const StereoFrame reverb = reverb_.process(reverb_send, settings_.comb_feedback, settings_.damping);

    // The chorus line holds what its bus wrote; the delay line what its bus and its echoes wrote; the
    // combs carry the reverb's tail.
    const float loudest = std::max({peak(dry), peak(chorus_bus), peak(delay_bus), peak(reverb_send),
                                    peak(echo), reverb_.comb_peak(), peak(reverb)});
    // The count has to span a whole delay line, since a sound written to it can come out that much
    // later; it stops there and cannot overflow.
    if (loudest >= TAIL_FLOOR) {
        quiet_frames_ = 0;
    } else if (quiet_frames_ < DELAY_LINE_SAMPLES) {
        ++quiet_frames_;
    }

    // At unity volume the factor is 0.34. It applies to the returns as well as the dry sum, so the
    // master volume leaves their balance alone.
    const float scale = settings_.master_volume * MASTER_HEADROOM;
    const StereoFrame mix{(dry.left + chorus.left * settings_.chorus_return +
                           echo.left * settings_.delay_return + reverb.left * settings_.reverb_return) *
                              scale,
                          (dry.right + chorus.right * settings_.chorus_return +
                           echo.right * settings_.delay_return + reverb.right * settings_.reverb_return) *
                              scale};
    return limiter_.process(mix, settings_.limiter_threshold, settings_.ceiling);
}

}  // namespace kilnmoth
