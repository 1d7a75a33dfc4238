// When each of the engine's MIDI packets goes out: at the time its frame is heard, that is the frame's
// place on the monotonic clock (FrameClock, from the device's callbacks) plus the device's output
// latency. Without callback times (after a short wait for the first), or for a packet already late,
// that is at once. Packets leave in the order the engine made them.
//
// And when to look for new packets. They appear only when a buffer has been rendered, and the
// earliest of a buffer is due when its first frame is heard, so the thread looks once per buffer, at
// that time. While the engine is idle it makes no MIDI until the UI sends a command, so the thread
// sleeps long and the command wakes it.
//
// Plain logic, owned by the MIDI output thread; the caller supplies the time.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <type_traits>

#include "audio/engine_queues.h"
#include "audio/frame_clock.h"

namespace kilnmoth {

// A packet is never held longer than this after it arrived, whatever the estimate says.
inline constexpr std::chrono::milliseconds MAX_MIDI_HOLD{250};
// Before the first callback time has arrived a packet waits this long for it: a buffer's packets
// reach the ring while it renders and its time only after, so the first buffer's would otherwise
// go out a whole output latency early. A device that never tells its callback times pays this once
// per packet.
inline constexpr std::chrono::milliseconds FIRST_TIMING_WAIT{20};
// How often to look without callback times (a device that cannot tell them): packets go on arrival.
inline constexpr std::chrono::milliseconds MIDI_OUTPUT_POLL{1};
// A buffer that is due but not rendered yet is looked for again this much later.
inline constexpr std::chrono::microseconds MIDI_OUTPUT_RETRY{500};
// How often to look while the device has stopped calling back.
inline constexpr std::chrono::milliseconds MIDI_OUTPUT_QUIET_POLL{50};
// The sleep while the engine is idle: nothing can come before a command, which ends it early. Long
// enough to cost next to nothing, short enough that the callback timing ring (256 entries) never
// fills meanwhile, even at 64-frame buffers (0.34 s).
inline constexpr std::chrono::milliseconds MIDI_OUTPUT_IDLE_SLEEP{200};

struct MidiWake {
    MonotonicTime at;
    bool until_command = false;  // nothing can come before a command: a command ends the sleep early
};

class MidiOutputSchedule {
  public:
    MidiOutputSchedule(double sample_rate, std::chrono::nanoseconds output_latency);

    void observe(const CallbackTiming& timing);
    void add(const StampedMidiPacket& packet, MonotonicTime arrived);
    // When the oldest waiting packet is due; nothing when none waits.
    std::optional<MonotonicTime> next_due() const;
    // When to take the rings again, given the newest time the UI sent the engine commands.
    MidiWake next_wake(MonotonicTime now, MonotonicTime commands_sent) const;
    // Hands every packet due by `now` to send(const MidiPacket&), or send(const StampedMidiPacket&),
    // oldest first.
    template <typename Send>
    void take_due(MonotonicTime now, Send&& send) {
        while (!waiting_.empty() && due(waiting_.front()) <= now) {
            hand_over(waiting_.front().stamped, send);
            waiting_.pop_front();
        }
    }
    template <typename Send>
    void take_all(Send&& send) {
        for (const Waiting& w : waiting_) hand_over(w.stamped, send);
        waiting_.clear();
    }
    std::size_t waiting() const { return waiting_.size(); }
    const FrameClock& clock() const { return clock_; }

  private:
    template <typename Send>
    static void hand_over(const StampedMidiPacket& stamped, Send& send) {
        if constexpr (std::is_invocable_v<Send&, const StampedMidiPacket&>) {
            send(stamped);
        } else {
            send(stamped.packet);
        }
    }
    struct Waiting {
        StampedMidiPacket stamped;
        MonotonicTime arrived;
    };
    MonotonicTime due(const Waiting& w) const;
    MidiWake next_look(MonotonicTime now, MonotonicTime commands_sent) const;

    FrameClock clock_;
    std::chrono::nanoseconds output_latency_;
    std::deque<Waiting> waiting_;
    std::optional<CallbackTiming> newest_;  // the newest callback
};

}  // namespace kilnmoth
