/*
 * Delays the bus by a time that an LFO sweeps, one voice per side. Each frame is written first,
 * then the phase advances, and the sine and cosine of that one phase set the two delays at which
 * read interpolates.
 */
#include "dsp_mixer/stereo_chorus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kilnmoth {

namespace {

constexpr int LINE_MASK = CHORUS_LINE_SAMPLES - 1;
static_assert((CHORUS_LINE_SAMPLES & LINE_MASK) == 0, "chorus line length must be a power of two");

}  // namespace

StereoChorus::StereoChorus() : left_(CHORUS_LINE_SAMPLES, 0.0f), right_(CHORUS_LINE_SAMPLES, 0.0f) {}

// write_ stays where it is, since in a zeroed line the starting slot makes no difference to the
// sound.
void StereoChorus::reset() {
    std::fill(left_.begin(), left_.end(), 0.0f);
    std::fill(right_.begin(), right_.end(), 0.0f);
    phase_ = 0.0;
}

// Moves only the LFO, leaving the lines and write_ alone: 48000 frames at 0.5 Hz and 48000 Hz add
// half a cycle.
void StereoChorus::advance_lfo(uint64_t frames, float rate_hz, float sample_rate) {
    phase_ += static_cast<double>(frames) * static_cast<double>(rate_hz) / static_cast<double>(sample_rate);
    phase_ -= std::floor(phase_);
}

float StereoChorus::read(const std::vector<float>& line, double position) const {
    while (position < 0.0) position += CHORUS_LINE_SAMPLES;
    const double whole = std::floor(position);
    const float frac = static_cast<float>(position - whole);
    // The mask keeps a position that rounded up to exactly 4096 inside the line.
    const int i = static_cast<int>(whole) & LINE_MASK;
    const int next = (i + 1) & LINE_MASK;
    // Position 10.25 blends 75 % of sample 10 with 25 % of sample 11.
    return line[i] + (line[next] - line[i]) * frac;
}

StereoFrame StereoChorus::process(StereoFrame bus, float rate_hz, float depth, float sample_rate) {
    left_[write_] = bus.left;
    right_[write_] = bus.right;
    phase_ += static_cast<double>(rate_hz) / static_cast<double>(sample_rate);
    phase_ -= std::floor(phase_);
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(phase_);
    const double left_delay = CHORUS_CENTRE_DELAY + depth * std::sin(angle);
    const double right_delay = CHORUS_CENTRE_DELAY + depth * std::cos(angle);
    const StereoFrame out{read(left_, write_ - left_delay), read(right_, write_ - right_delay)};
    write_ = (write_ + 1) & LINE_MASK;
    return out;
}

}  // namespace kilnmoth
