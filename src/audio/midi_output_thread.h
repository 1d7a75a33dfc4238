// The MIDI output thread: sends the engine's MIDI when it is heard, neither from the audio thread
// (no system calls there) nor once per UI pass (up to 16 ms late).
//
// Who calls what:
// - audio thread (device callback or fallback clock): pushes stamped packets and one CallbackTiming
//   per buffer into two rings; never waits for this thread.
// - this thread: wakes once per device buffer, when the buffer's first frame is heard, and at each
//   packet's due time (absolute monotonic deadlines, never spinning); takes both rings, sends due
//   packets through the MidiOutputPort and passes each one on to the monitor ring. While the engine
//   is idle it sleeps MIDI_OUTPUT_IDLE_SLEEP at a time, until the UI sends a command.
// - UI thread: constructs and destroys this object, tells it when commands went to the engine, and
//   drains monitor() into the router's logs and counters; the router connects and replaces the port.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/engine_queues.h"
#include "audio/frame_clock.h"
#include "audio/midi_output_schedule.h"
#include "midi/midi_output_port.h"

namespace kilnmoth {

inline constexpr const char* MIDI_OUTPUT_THREAD_NAME = "kilnmoth_midi_out";
// Real-time steps above the lowest, where allowed: above audio threads (a JACK client's runs at 9 or
// so), because a send takes microseconds and a late wake-up is late MIDI.
inline constexpr int MIDI_OUTPUT_PRIORITY_RANK = 19;
inline constexpr std::size_t MIDI_TIMING_CAPACITY = 256;  // callbacks; about 1.4 s of 256-frame buffers
inline constexpr std::size_t MIDI_MONITOR_CAPACITY = 2048;
inline constexpr std::size_t MIDI_DELAY_CAPACITY = 256;

struct MidiOutputFeed {
    RingConsumer<StampedMidiPacket> packets;  // the engine's MIDI-out ring
    RingConsumer<CallbackTiming> timings;     // one per device callback
    double sample_rate = 48000.0;
    std::chrono::nanoseconds output_latency{0};  // from a callback to its first frame being heard
};

class MidiOutputThread {
  public:
    // UI thread. Starts the thread. Without a port, packets are only passed on to the monitor.
    MidiOutputThread(MidiOutputFeed feed, std::shared_ptr<MidiOutputPort> port);
    ~MidiOutputThread();  // UI thread; sends what still waits, then joins
    MidiOutputThread(const MidiOutputThread&) = delete;
    MidiOutputThread& operator=(const MidiOutputThread&) = delete;

    // UI thread: the packets handled so far, in the order sent (full: the newest are dropped).
    RingConsumer<MidiPacket>& monitor() { return monitor_consumer_; }
    // UI thread: for each note played through from MIDI input, nanoseconds from its arrival to its
    // echo leaving the port (full: the newest are dropped).
    RingConsumer<int64_t>& in_out_delays() { return delays_consumer_; }
    // UI thread, after commands went into the engine's ring: the next buffer may carry MIDI.
    void commands_sent();
    // Times the thread woke up so far (tests of its quiet).
    uint64_t wakeups() const { return wakeups_.load(std::memory_order_relaxed); }

  private:
    void run(MidiOutputFeed feed);
    MonotonicTime commands_sent_at() const;
    void sleep(const MidiWake& wake);

    std::shared_ptr<MidiOutputPort> port_;
    RingProducer<MidiPacket> monitor_producer_;
    RingConsumer<MidiPacket> monitor_consumer_;
    RingProducer<int64_t> delays_producer_;
    RingConsumer<int64_t> delays_consumer_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> commands_sent_ns_{0};  // monotonic nanoseconds
    std::atomic<uint64_t> wakeups_{0};
    std::mutex wake_mutex_;  // guards command_pending_, for wake_
    std::condition_variable wake_;
    bool command_pending_ = false;
    std::thread thread_;
};

// A pair of ends for the callback timing ring (allocated here, on the calling thread).
struct CallbackTimingRing {
    RingProducer<CallbackTiming> producer;  // audio thread
    RingConsumer<CallbackTiming> consumer;  // MIDI output thread
};
CallbackTimingRing make_callback_timing_ring();

}  // namespace kilnmoth
