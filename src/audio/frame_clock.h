// Where engine frames fall on the monotonic clock. The audio device calls back once per buffer; the
// time of each call, with the first engine frame of that buffer, is one observation. Raw callback
// times jitter by whatever the scheduler adds, so they feed a second-order delay-locked loop that
// tracks both the offset and the true frame period (a device crystal is never exactly 48 kHz):
// a callback late by e moves the estimate by only a few percent of e.
//
// Plain logic on whichever thread owns it (the MIDI output thread, and the audio thread for inbound
// MIDI); nothing here reads a clock, allocates or calls the system.
#pragma once

#include <chrono>
#include <cstdint>

namespace kilnmoth {

using MonotonicTime = std::chrono::steady_clock::time_point;

// One device callback, as the audio thread reports it to the MIDI output thread once the buffer is
// rendered: every MIDI packet of the buffer is in the MIDI-out ring by then.
struct CallbackTiming {
    uint64_t first_frame = 0;  // the engine frame the buffer starts with
    MonotonicTime called_at;   // when the device called back
    uint32_t frames = 0;       // the buffer's length; 0 when not told
    // The engine is idle after this buffer (stopped, nothing sounding): it makes no MIDI until a
    // command arrives.
    bool engine_idle = false;
};

class FrameClock {
  public:
    explicit FrameClock(double sample_rate);

    // One device callback: the engine frame its buffer starts with and when the device called.
    void observe(uint64_t first_frame, MonotonicTime called_at);
    // Forgets everything; the next observation starts afresh at the nominal rate.
    void reset();

    bool locked() const { return observations_ > 0; }
    // When `frame` is at the callback point; extrapolated past the newest observation. Needs locked().
    MonotonicTime time_of(uint64_t frame) const;
    // The inverse: the (fractional) engine frame at the callback point at time `t`. Needs locked().
    double frame_at(MonotonicTime t) const;
    double frame_period_ns() const { return period_ns_; }  // filtered nanoseconds per frame

  private:
    void anchor(uint64_t frame, int64_t time_ns);
    double bandwidth_hz() const;

    double nominal_period_ns_;
    double period_ns_;
    uint64_t anchor_frame_ = 0;
    int64_t anchor_ns_ = 0;  // filtered time of anchor_frame_
    uint64_t frames_since_lock_ = 0;
    uint64_t observations_ = 0;
    int step_run_ = 0;            // callbacks in a row far off to the same side
    double step_error_ns_ = 0.0;  // the smallest of their errors
    uint64_t step_frames_ = 0;    // frames they span
};

}  // namespace kilnmoth
