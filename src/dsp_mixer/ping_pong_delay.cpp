/*
 * Runs a stereo echo over two circular lines that share one write index. Each frame reads both
 * lines length_ samples back, low-passes the two echoes and writes each into the opposite line on
 * top of the incoming bus. The echo is returned as read, so the filters colour a sound only once
 * it has gone round the feedback path.
 */
#include "dsp_mixer/ping_pong_delay.h"

#include <algorithm>

#include "dsp/denormals.h"
#include "dsp_mixer/global_fx_settings.h"

namespace kilnmoth {

PingPongDelay::PingPongDelay(float sample_rate)
    : left_(DELAY_LINE_SAMPLES, 0.0f), right_(DELAY_LINE_SAMPLES, 0.0f), length_(MIN_DELAY_SAMPLES) {
    lowpass_left_.set_coefficients(DELAY_FEEDBACK_LOWPASS_HZ, 0.707f, sample_rate);
    lowpass_right_.set_coefficients(DELAY_FEEDBACK_LOWPASS_HZ, 0.707f, sample_rate);
}

void PingPongDelay::set_length(int samples) {
    length_ = std::clamp(samples, MIN_DELAY_SAMPLES, MAX_DELAY_SAMPLES);
}

void PingPongDelay::reset() {
    std::fill(left_.begin(), left_.end(), 0.0f);
    std::fill(right_.begin(), right_.end(), 0.0f);
    lowpass_left_.reset();
    lowpass_right_.reset();
}

StereoFrame PingPongDelay::process(StereoFrame bus, float feedback) {
    // Adding the line size keeps the index from going negative: write_ at 100 with a length of 256
    // reads slot 95844.
    const int read = (write_ - length_ + DELAY_LINE_SAMPLES) % DELAY_LINE_SAMPLES;
    const float a = left_[read];
    const float b = right_[read];
    const float filtered_a = lowpass_left_.process(a).low;
    const float filtered_b = lowpass_right_.process(b).low;
    // Each side is fed by the other's echo: repeats bounce left, right, left...
    left_[write_] = flush_denormal(filtered_b * feedback + bus.left);
    right_[write_] = flush_denormal(filtered_a * feedback + bus.right);
    if (++write_ == DELAY_LINE_SAMPLES) write_ = 0;
    return {a, b};
}

}  // namespace kilnmoth
