#include "audio/frame_clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kilnmoth {

namespace {
// The loop starts wide, so that it settles within a few hundred milliseconds even when the first
// callbacks come in a burst (a device fills its empty buffer first), and narrows to a bandwidth that
// averages out scheduling jitter over about two seconds.
constexpr double START_BANDWIDTH_HZ = 4.0;
constexpr double FINAL_BANDWIDTH_HZ = 0.3;
constexpr double SETTLE_SECONDS = 1.0;
constexpr double MAX_OMEGA = 0.5;  // keeps the loop stable for very long buffers
// A callback that comes very late (the thread was preempted) counts as at most this late.
constexpr double ERROR_CLIP_NS = 2'000'000.0;
// Further off than this, the stream stopped and started again: start over from this callback.
constexpr double RESYNC_ERROR_NS = 50'000'000.0;
// Callbacks in a row off by more than the clip, all to the same side, for at least 3 callbacks and
// 10 ms, are no jitter: the device lost or skipped time (an underrun). The loop takes the new timeline
// at once, at the least late of them, instead of crawling towards it for seconds.
constexpr int STEP_CALLBACKS = 3;
constexpr double STEP_SECONDS = 0.010;
// A device's rate is within a fraction of a percent of nominal; 5 % bounds a confused estimate.
constexpr double MAX_PERIOD_DEVIATION = 0.05;

int64_t to_ns(MonotonicTime t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}
}  // namespace

FrameClock::FrameClock(double sample_rate)
    : nominal_period_ns_(1e9 / sample_rate), period_ns_(nominal_period_ns_) {}

void FrameClock::reset() {
    period_ns_ = nominal_period_ns_;
    observations_ = 0;
    step_run_ = 0;
}

void FrameClock::anchor(uint64_t frame, int64_t time_ns) {
    anchor_frame_ = frame;
    anchor_ns_ = time_ns;
    frames_since_lock_ = 0;
    observations_ = 1;
    step_run_ = 0;
}

double FrameClock::bandwidth_hz() const {
    const double seconds = static_cast<double>(frames_since_lock_) * nominal_period_ns_ * 1e-9;
    return FINAL_BANDWIDTH_HZ +
           (START_BANDWIDTH_HZ - FINAL_BANDWIDTH_HZ) * std::exp(-seconds / SETTLE_SECONDS);
}

void FrameClock::observe(uint64_t first_frame, MonotonicTime called_at) {
    const int64_t t = to_ns(called_at);
    if (observations_ == 0 || first_frame < anchor_frame_) {  // first call, or a new engine
        period_ns_ = nominal_period_ns_;
        anchor(first_frame, t);
        return;
    }
    if (first_frame == anchor_frame_) return;  // an empty buffer tells nothing new

    const uint64_t frames = first_frame - anchor_frame_;
    const double predicted = static_cast<double>(frames) * period_ns_;
    const double error = static_cast<double>(t - anchor_ns_) - predicted;
    if (std::fabs(error) > RESYNC_ERROR_NS) {
        anchor(first_frame, t);  // keeps the period learnt so far
        return;
    }
    if (std::fabs(error) > ERROR_CLIP_NS && (step_run_ == 0 || (error > 0) == (step_error_ns_ > 0))) {
        step_error_ns_ =
            step_run_ == 0 ? error : (std::fabs(error) < std::fabs(step_error_ns_) ? error : step_error_ns_);
        step_frames_ = step_run_ == 0 ? frames : step_frames_ + frames;
        const double step_seconds = static_cast<double>(step_frames_) * nominal_period_ns_ * 1e-9;
        if (++step_run_ >= STEP_CALLBACKS && step_seconds >= STEP_SECONDS) {
            anchor_ns_ += std::llround(predicted + step_error_ns_);
            anchor_frame_ = first_frame;
            frames_since_lock_ += frames;
            step_run_ = 0;
            return;
        }
    } else {
        step_run_ = 0;
    }
    // Second-order loop (critically damped): the offset moves by sqrt(2) * omega of the error, the
    // period by omega^2 of it, omega being the loop bandwidth in radians per observation interval.
    const double e = std::clamp(error, -ERROR_CLIP_NS, ERROR_CLIP_NS);
    const double interval_s = static_cast<double>(frames) * nominal_period_ns_ * 1e-9;
    const double omega = std::min(2.0 * std::numbers::pi * bandwidth_hz() * interval_s, MAX_OMEGA);
    anchor_ns_ += std::llround(predicted + std::numbers::sqrt2 * omega * e);
    anchor_frame_ = first_frame;
    period_ns_ += omega * omega * e / static_cast<double>(frames);
    period_ns_ = std::clamp(period_ns_, nominal_period_ns_ * (1.0 - MAX_PERIOD_DEVIATION),
                            nominal_period_ns_ * (1.0 + MAX_PERIOD_DEVIATION));
    frames_since_lock_ += frames;
    ++observations_;
}

MonotonicTime FrameClock::time_of(uint64_t frame) const {
    // Signed distance: a frame may lie before the newest observation.
    const auto frames = static_cast<double>(static_cast<int64_t>(frame - anchor_frame_));
    const int64_t ns = anchor_ns_ + std::llround(frames * period_ns_);
    return MonotonicTime(std::chrono::duration_cast<MonotonicTime::duration>(std::chrono::nanoseconds(ns)));
}

double FrameClock::frame_at(MonotonicTime t) const {
    const auto ns = static_cast<double>(to_ns(t) - anchor_ns_);
    return static_cast<double>(anchor_frame_) + ns / period_ns_;
}

}  // namespace kilnmoth
