// The MIDI output thread with a recording port: packets reach the port and the monitor, wait for
// their time, and what still waits when the thread stops is sent before it ends.
#include "audio/midi_output_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kilnmoth {
namespace {

using namespace std::chrono_literals;

struct Recorded {
    std::vector<uint8_t> bytes;
    MonotonicTime at;
};

class RecordingConnection final : public MidiOutputConnection {
  public:
    explicit RecordingConnection(std::shared_ptr<std::vector<Recorded>> log,
                                 std::shared_ptr<std::mutex> mutex)
        : log_(std::move(log)), mutex_(std::move(mutex)) {}
    std::optional<std::string> send(std::span<const uint8_t> message) override {
        const std::lock_guard lock(*mutex_);
        log_->push_back({{message.begin(), message.end()}, std::chrono::steady_clock::now()});
        return std::nullopt;
    }

  private:
    std::shared_ptr<std::vector<Recorded>> log_;
    std::shared_ptr<std::mutex> mutex_;
};

struct ThreadRig {
    std::shared_ptr<std::vector<Recorded>> sent = std::make_shared<std::vector<Recorded>>();
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<MidiOutputPort> port = std::make_shared<MidiOutputPort>();
    EngineQueues queues = make_engine_queues();
    CallbackTimingRing timings = make_callback_timing_ring();
    std::unique_ptr<MidiOutputThread> thread;

    explicit ThreadRig(bool connected, std::chrono::nanoseconds latency = 0ns) {
        if (connected) port->replace(std::make_unique<RecordingConnection>(sent, mutex));
        thread = std::make_unique<MidiOutputThread>(
            MidiOutputFeed{std::move(queues.ui.midi_out), std::move(timings.consumer), 48000.0, latency},
            port);
    }
    std::size_t sent_count() {
        const std::lock_guard lock(*mutex);
        return sent->size();
    }
    // Waits until the monitor passed on `count` packets (or two seconds passed).
    std::vector<uint8_t> monitored(std::size_t count) {
        std::vector<uint8_t> statuses;
        const auto give_up = std::chrono::steady_clock::now() + 2s;
        while (statuses.size() < count && std::chrono::steady_clock::now() < give_up) {
            MidiPacket p;
            while (thread->monitor().pop(p)) statuses.push_back(p.status);
            std::this_thread::sleep_for(1ms);
        }
        return statuses;
    }
};

TEST(MidiOutputThread, PacketsReachThePortAndTheMonitorInOrder) {
    ThreadRig rig(true);
    for (uint8_t s : {0xFA, 0xF8, 0xF8}) rig.queues.engine.midi_out.push({MidiPacket::one(s), 0});
    rig.queues.engine.midi_out.push({MidiPacket::three(0x90, 0x3C, 0x64), 0});
    EXPECT_EQ(rig.monitored(4), (std::vector<uint8_t>{0xFA, 0xF8, 0xF8, 0x90}));
    const std::lock_guard lock(*rig.mutex);
    ASSERT_EQ(rig.sent->size(), 4u);
    EXPECT_EQ(rig.sent->back().bytes, (std::vector<uint8_t>{0x90, 0x3C, 0x64}));
}

TEST(MidiOutputThread, WithoutAnOutputThePacketsStillReachTheMonitor) {
    ThreadRig rig(false);
    rig.queues.engine.midi_out.push({MidiPacket::three(0x90, 0x3C, 0x64), 0});
    EXPECT_EQ(rig.monitored(1), std::vector<uint8_t>{0x90});
    EXPECT_EQ(rig.sent_count(), 0u);
}

TEST(MidiOutputThread, APacketIsNotSentBeforeItsFrameIsHeard) {
    ThreadRig rig(true, 30ms);
    const MonotonicTime called = std::chrono::steady_clock::now();
    rig.timings.producer.push(CallbackTiming{0, called});
    rig.queues.engine.midi_out.push({MidiPacket::one(0xF8), 960});  // 20 ms into the buffer
    ASSERT_EQ(rig.monitored(1), std::vector<uint8_t>{0xF8});
    const std::lock_guard lock(*rig.mutex);
    ASSERT_EQ(rig.sent->size(), 1u);
    EXPECT_GE(rig.sent->front().at - called, 50ms);
}

TEST(MidiOutputThread, StoppingSendsWhatStillWaits) {
    ThreadRig rig(true, 200ms);
    rig.timings.producer.push(CallbackTiming{0, std::chrono::steady_clock::now()});
    rig.queues.engine.midi_out.push({MidiPacket::three(0x80, 0x3C, 0), 0});  // a note-off due later
    std::this_thread::sleep_for(20ms);
    rig.thread.reset();
    EXPECT_EQ(rig.sent_count(), 1u);
}

// A device calling back every 256 frames on its own thread, the engine idle until a note is played.
class IdleDevice {
  public:
    static constexpr auto BLOCK = std::chrono::nanoseconds(256LL * 1'000'000'000 / 48000);

    explicit IdleDevice(ThreadRig& rig) : rig_(rig), thread_([this] { run(); }) {}
    ~IdleDevice() {
        stop_ = true;
        thread_.join();
    }
    // The next callback's first frame plays a note; returns when that callback was.
    MonotonicTime play_note() {
        note_ = true;
        while (note_) std::this_thread::sleep_for(1ms);
        return note_called_;
    }

  private:
    void run() {
        const MonotonicTime start = std::chrono::steady_clock::now();
        for (uint64_t b = 0; !stop_; ++b) {
            const MonotonicTime called = start + static_cast<int64_t>(b) * BLOCK;
            std::this_thread::sleep_until(called);
            const bool note = note_;
            if (note) rig_.queues.engine.midi_out.push({MidiPacket::three(0x90, 0x3C, 0x64), b * 256});
            rig_.timings.producer.push(CallbackTiming{b * 256, called, 256, !note});
            if (note) {
                note_called_ = called;
                note_ = false;
            }
        }
    }

    ThreadRig& rig_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> note_{false};
    MonotonicTime note_called_;
    std::thread thread_;
};

TEST(MidiOutputThread, RestsWhileTheEngineIsIdleAndSendsANoteAfterwardsOnTime) {
    constexpr auto latency = 10ms;
    ThreadRig rig(true, latency);
    IdleDevice device(rig);
    std::this_thread::sleep_for(100ms);
    const uint64_t before = rig.thread->wakeups();
    std::this_thread::sleep_for(500ms);
    // Once per 200 ms, where polling each millisecond would be 500 and each buffer about 94.
    EXPECT_LE(rig.thread->wakeups() - before, 6u);

    rig.thread->commands_sent();  // the UI queued a note
    const MonotonicTime called = device.play_note();
    ASSERT_EQ(rig.monitored(1), std::vector<uint8_t>{0x90});
    const std::lock_guard lock(*rig.mutex);
    ASSERT_EQ(rig.sent->size(), 1u);
    // Heard a latency after its callback; a wake-up on the idle rhythm would be up to 200 ms late.
    const auto late = rig.sent->front().at - (called + latency);
    EXPECT_GE(late, -100us);
    EXPECT_LE(late, 3ms);
}

}  // namespace
}  // namespace kilnmoth
