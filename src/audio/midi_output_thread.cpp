#include "audio/midi_output_thread.h"

#include "audio/fallback_clock.h"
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
    auto delays = std::make_shared<SpscRing<int64_t>>(MIDI_DELAY_CAPACITY);
    delays_producer_ = RingProducer<int64_t>(delays);
    delays_consumer_ = RingConsumer<int64_t>(delays);
    thread_ = std::thread([this, feed = std::move(feed)]() mutable { run(std::move(feed)); });
}

MidiOutputThread::~MidiOutputThread() {
    {
        const std::lock_guard lock(wake_mutex_);
        stop_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_one();
    thread_.join();
}

void MidiOutputThread::commands_sent() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    commands_sent_ns_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
                            std::memory_order_relaxed);
    {
        const std::lock_guard lock(wake_mutex_);
        command_pending_ = true;
    }
    wake_.notify_one();  // no system call while the thread is not waiting for it
}

MonotonicTime MidiOutputThread::commands_sent_at() const {
    return MonotonicTime(std::chrono::duration_cast<MonotonicTime::duration>(
        std::chrono::nanoseconds(commands_sent_ns_.load(std::memory_order_relaxed))));
}

void MidiOutputThread::sleep(const MidiWake& wake) {
    if (!wake.until_command) {
        sleep_until_monotonic(wake.at);
        return;
    }
    // A command sent after commands_sent_at() was read has set command_pending_: no wake-up is lost.
    std::unique_lock lock(wake_mutex_);
    wake_.wait_until(lock, wake.at,
                     [this] { return command_pending_ || stop_.load(std::memory_order_relaxed); });
    command_pending_ = false;
}

void MidiOutputThread::run(MidiOutputFeed feed) {
    name_current_thread(MIDI_OUTPUT_THREAD_NAME);
    request_realtime_scheduling(MIDI_OUTPUT_PRIORITY_RANK);
    MidiOutputSchedule schedule(feed.sample_rate, feed.output_latency);
    const auto send = [this](const StampedMidiPacket& s) {
        port_->send(s.packet);
        monitor_producer_.push(s.packet);  // full: the monitor misses it, the port did not
        if (s.packet.is_sounding_note_on() && s.input_arrived_ns != 0) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            delays_producer_.push(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() -
                                  s.input_arrived_ns);
        }
    };
    while (!stop_.load(std::memory_order_relaxed)) {
        wakeups_.fetch_add(1, std::memory_order_relaxed);
        const MonotonicTime commands_sent = commands_sent_at();  // before the timings it is compared with
        const MonotonicTime now = std::chrono::steady_clock::now();
        // Timings first: the packets of a buffer are then mapped with that buffer's callback known.
        feed.timings.consume_all([&schedule](const CallbackTiming& t) { schedule.observe(t); });
        feed.packets.consume_all([&schedule, now](const StampedMidiPacket& p) { schedule.add(p, now); });
        schedule.take_due(now, send);
        sleep(schedule.next_wake(now, commands_sent));
    }
    // Stopping: whatever waits goes now, so that no note is left hanging on the receiver.
    feed.packets.consume_all([&schedule](const StampedMidiPacket& p) { schedule.add(p, MonotonicTime{}); });
    schedule.take_all(send);
}

}  // namespace kilnmoth
