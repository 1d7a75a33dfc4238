// When each of the engine's MIDI packets goes out: at the time its frame is heard, that is the frame's
// place on the monotonic clock (FrameClock, from the device's callbacks) plus the device's output
// latency. Without callback times yet, or for a packet already late, that is at once. Packets leave in
// the order the engine made them.
//
// Plain logic, owned by the MIDI output thread; the caller supplies the time.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "audio/engine_queues.h"
#include "audio/frame_clock.h"

namespace kilnmoth {

// A packet is never held longer than this after it arrived, whatever the estimate says.
inline constexpr std::chrono::milliseconds MAX_MIDI_HOLD{250};

class MidiOutputSchedule {
  public:
    MidiOutputSchedule(double sample_rate, std::chrono::nanoseconds output_latency);

    void observe(const CallbackTiming& timing) { clock_.observe(timing.first_frame, timing.called_at); }
    void add(const StampedMidiPacket& packet, MonotonicTime arrived);
    // When the oldest waiting packet is due; nothing when none waits.
    std::optional<MonotonicTime> next_due() const;
    // Hands every packet due by `now` to send(const MidiPacket&), oldest first.
    template <typename Send>
    void take_due(MonotonicTime now, Send&& send) {
        while (!waiting_.empty() && due(waiting_.front()) <= now) {
            send(waiting_.front().stamped.packet);
            waiting_.pop_front();
        }
    }
    template <typename Send>
    void take_all(Send&& send) {
        for (const Waiting& w : waiting_) send(w.stamped.packet);
        waiting_.clear();
    }
    std::size_t waiting() const { return waiting_.size(); }
    const FrameClock& clock() const { return clock_; }

  private:
    struct Waiting {
        StampedMidiPacket stamped;
        MonotonicTime arrived;
    };
    MonotonicTime due(const Waiting& w) const;

    FrameClock clock_;
    std::chrono::nanoseconds output_latency_;
    std::deque<Waiting> waiting_;
};

}  // namespace kilnmoth
