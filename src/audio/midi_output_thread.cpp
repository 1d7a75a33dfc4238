#include "audio/midi_output_thread.h"

#include <algorithm>

#include "audio/fallback_clock.h"
#include "audio/midi_output_schedule.h"
#include "platform/realtime_thread.h"

namespace kilnmoth {

CallbackTimingRing make_callback_timing_ring() {
    auto ring = std::make_shared<SpscRing<CallbackTiming>>(MIDI_TIMING_CAPACITY);
    return {RingProducer<CallbackTiming>(ring), RingConsumer<CallbackTiming>(ring)};
}

MidiOutputThread::MidiOutputThread(MidiOutputFeed feed, std::shared_ptr<MidiOutputPort> port)
    : port_(port ? std::move(port) : std::make_shared<MidiOutputPort>()) {
    auto monitor = std::make_shared<SpscRing<MidiPacket>>(MIDI_MONITOR_CAPACITY);
    monitor_producer_ = RingProducer<MidiPacket>(monitor);
    monitor_consumer_ = RingConsumer<MidiPacket>(monitor);
    thread_ = std::thread([this, feed = std::move(feed)]() mutable { run(std::move(feed)); });
}

MidiOutputThread::~MidiOutputThread() {
    stop_.store(true, std::memory_order_relaxed);
    thread_.join();
}

void MidiOutputThread::run(MidiOutputFeed feed) {
    name_current_thread(MIDI_OUTPUT_THREAD_NAME);
    request_realtime_scheduling(MIDI_OUTPUT_PRIORITY_RANK);
    MidiOutputSchedule schedule(feed.sample_rate, feed.output_latency);
    const auto send = [this](const MidiPacket& p) {
        port_->send(p);
        monitor_producer_.push(p);  // full: the monitor misses it, the port did not
    };
    while (!stop_.load(std::memory_order_relaxed)) {
        const MonotonicTime now = std::chrono::steady_clock::now();
        // Timings first: the packets of a buffer are then mapped with that buffer's callback known.
        feed.timings.consume_all([&schedule](const CallbackTiming& t) { schedule.observe(t); });
        feed.packets.consume_all([&schedule, now](const StampedMidiPacket& p) { schedule.add(p, now); });
        schedule.take_due(now, send);
        MonotonicTime wake = now + MIDI_OUTPUT_POLL;
        if (const std::optional<MonotonicTime> due = schedule.next_due()) wake = std::min(wake, *due);
        sleep_until_monotonic(wake);
    }
    // Stopping: whatever waits goes now, so that no note is left hanging on the receiver.
    feed.packets.consume_all([&schedule](const StampedMidiPacket& p) { schedule.add(p, MonotonicTime{}); });
    schedule.take_all(send);
}

}  // namespace kilnmoth
