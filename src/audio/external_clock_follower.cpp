#include "audio/external_clock_follower.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kilnmoth {

namespace {
constexpr double GAP_SECONDS = 1.0;  // a longer silence starts the estimate afresh
// An interval this far from the estimate is a lost or doubled pulse, unless several come in a row,
// which is a new tempo.
constexpr double OUTLIER_RATIO = 1.5;
constexpr int OUTLIERS_FOR_NEW_TEMPO = 3;
constexpr double PULSES_PER_MINUTE_PER_BPM = 24.0;
}  // namespace

ExternalClockFollower::ExternalClockFollower(double sample_rate) : sample_rate_(sample_rate) {}

void ExternalClockFollower::reset() {
    *this = ExternalClockFollower(sample_rate_);
}

float ExternalClockFollower::bpm() const {
    const std::size_t n = std::min(interval_count_, intervals_.size());
    if (n == 0) return 0.0f;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += intervals_[i];
    const double period = sum / static_cast<double>(n);
    const double bpm = sample_rate_ * 60.0 / (period * PULSES_PER_MINUTE_PER_BPM);
    return std::clamp(static_cast<float>(bpm), MIN_FOLLOWED_BPM, MAX_FOLLOWED_BPM);
}

void ExternalClockFollower::add_interval(double frames) {
    const std::size_t n = std::min(interval_count_, intervals_.size());
    if (n > 0) {
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) sum += intervals_[i];
        const double mean = sum / static_cast<double>(n);
        if (frames > mean * OUTLIER_RATIO || frames * OUTLIER_RATIO < mean) {
            if (++outliers_in_row_ < OUTLIERS_FOR_NEW_TEMPO) return;  // a lost or stray pulse
            interval_count_ = 0;  // the sender changed tempo by a lot: start the estimate afresh
        }
    }
    outliers_in_row_ = 0;
    intervals_[interval_count_ % intervals_.size()] = frames;
    ++interval_count_;
}

PulseAction ExternalClockFollower::pulse(uint64_t frame) {
    if (has_last_ && frame >= last_pulse_) {
        const auto interval = static_cast<double>(frame - last_pulse_);
        if (interval > GAP_SECONDS * sample_rate_) {
            interval_count_ = 0;
            outliers_in_row_ = 0;
        } else if (interval > 0.0) {
            add_interval(interval);
        }
    }
    has_last_ = true;
    last_pulse_ = frame;

    switch (armed_) {
        case Armed::Start:
            armed_ = Armed::No;
            running_ = true;
            position_ = 0;
            return PulseAction::Start;
        case Armed::Continue:
            armed_ = Armed::No;
            running_ = true;
            position_ = resume_at_;
            return PulseAction::Continue;
        case Armed::No:
            break;
    }
    if (!running_) return PulseAction::None;
    ++position_;
    return PulseAction::Tick;
}

void ExternalClockFollower::start() {
    armed_ = Armed::Start;
    running_ = false;
    resume_at_ = 0;
}

void ExternalClockFollower::continue_playing() {
    if (running_) return;
    armed_ = Armed::Continue;
}

void ExternalClockFollower::stop() {
    // A Continue without a new position carries on with the tick after the last one made.
    if (running_) resume_at_ = position_ + 1;
    armed_ = Armed::No;
    running_ = false;
}

void ExternalClockFollower::song_position(uint16_t sixteenths) {
    if (running_) return;
    resume_at_ = static_cast<uint64_t>(sixteenths) * TICKS_PER_SIXTEENTH;
}

void followed_tempo_text(float bpm, char (&out)[16]) {
    if (bpm <= 0.0f) {
        std::snprintf(out, sizeof out, "EXT ---.-");
    } else {
        std::snprintf(out, sizeof out, "EXT %.1f", static_cast<double>(bpm));
    }
}

}  // namespace kilnmoth
