// When the engine's MIDI goes out: unmapped, mapped with the output latency, late, held too long, and
// the engine's own stamps through a start, a tempo change, a stop and a second start.
#include "audio/midi_output_schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine_harness.h"

namespace kilnmoth {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

const MonotonicTime T0 = MonotonicTime(std::chrono::seconds(1000));

StampedMidiPacket stamped(uint8_t status, uint64_t frame) {
    return StampedMidiPacket{MidiPacket::one(status), frame};
}

std::vector<uint8_t> take(MidiOutputSchedule& s, MonotonicTime now) {
    std::vector<uint8_t> sent;
    s.take_due(now, [&](const MidiPacket& p) { sent.push_back(p.status); });
    return sent;
}

TEST(MidiOutputSchedule, WithoutCallbackTimesPacketsGoAfterAShortWaitInOrder) {
    MidiOutputSchedule s(48000, milliseconds(5));
    EXPECT_FALSE(s.next_due());
    s.add(stamped(0xFA, 9000), T0);
    s.add(stamped(0xF8, 100), T0);  // an older stamp never overtakes: the engine's order holds
    EXPECT_EQ(s.next_due(), T0 + FIRST_TIMING_WAIT);
    EXPECT_TRUE(take(s, T0).empty());
    EXPECT_EQ(take(s, T0 + FIRST_TIMING_WAIT), (std::vector<uint8_t>{0xFA, 0xF8}));
    EXPECT_EQ(s.waiting(), 0u);
}

// The first buffer's packets are in the ring before its callback time: they wait for it.
TEST(MidiOutputSchedule, PacketsOfTheFirstBufferWaitForItsCallbackTime) {
    MidiOutputSchedule s(48000, milliseconds(100));
    s.add(stamped(0xFA, 0), T0 + microseconds(50));
    EXPECT_TRUE(take(s, T0 + microseconds(60)).empty());
    s.observe(CallbackTiming{0, T0, 256, false});
    EXPECT_EQ(s.next_due(), T0 + milliseconds(100));
    EXPECT_TRUE(take(s, T0 + milliseconds(99)).empty());
    EXPECT_EQ(take(s, T0 + milliseconds(100)), std::vector<uint8_t>{0xFA});
}

TEST(MidiOutputSchedule, APacketGoesWhenItsFrameIsHeard) {
    MidiOutputSchedule s(48000, milliseconds(5));
    s.observe(CallbackTiming{4800, T0});
    s.add(stamped(0xF8, 4800 + 480), T0);  // 10 ms into the buffer, heard 5 ms later
    EXPECT_EQ(s.next_due(), T0 + milliseconds(15));
    EXPECT_TRUE(take(s, T0 + microseconds(14999)).empty());
    EXPECT_EQ(take(s, T0 + milliseconds(15)), std::vector<uint8_t>{0xF8});

    // A packet that arrives after its time goes at once.
    s.add(stamped(0xFC, 4800), T0 + milliseconds(50));
    EXPECT_EQ(take(s, T0 + milliseconds(50)), std::vector<uint8_t>{0xFC});
}

TEST(MidiOutputSchedule, ANonsenseLatencyHoldsAPacketForAQuarterSecondAtMost) {
    MidiOutputSchedule s(48000, std::chrono::seconds(10));
    s.observe(CallbackTiming{0, T0});
    s.add(stamped(0x90, 0), T0);
    EXPECT_EQ(s.next_due(), T0 + MAX_MIDI_HOLD);
}

// The engine in 256-frame callbacks on a steady device with no latency: every packet is sent at its
// own frame's time.
struct Sent {
    uint8_t status;
    double ms;  // after the first callback
};

std::vector<Sent> play(test::EngineHarness& h, MidiOutputSchedule& s, int blocks,
                       const std::vector<std::pair<int, EngineCommand>>& commands) {
    std::vector<Sent> sent;
    const auto block_time = [](int b) {
        return T0 + std::chrono::nanoseconds(b * 256LL * 1'000'000'000 / 48000);
    };
    for (int b = 0; b < blocks; ++b) {
        for (const auto& [at_block, c] : commands)
            if (at_block == b) h.send(c);
        s.observe(CallbackTiming{h.engine->next_frame(), block_time(b)});
        for (int i = 0; i < 256; ++i) h.frame();
        StampedMidiPacket p;
        while (h.queues.ui.midi_out.pop(p)) s.add(p, block_time(b));
        // Time runs to the next callback, stopping at each packet's due time.
        while (s.next_due() && *s.next_due() < block_time(b + 1)) {
            const MonotonicTime now = *s.next_due();
            s.take_due(now, [&](const MidiPacket& m) {
                sent.push_back({m.status, std::chrono::duration<double, std::milli>(now - T0).count()});
            });
        }
    }
    return sent;
}

std::vector<double> clock_intervals(const std::vector<Sent>& sent, double from_ms, double to_ms) {
    std::vector<double> intervals;
    double previous = -1.0;
    for (const Sent& x : sent) {
        if (x.status != 0xF8 || x.ms < from_ms || x.ms > to_ms) continue;
        if (previous >= 0.0) intervals.push_back(x.ms - previous);
        previous = x.ms;
    }
    return intervals;
}

TEST(MidiOutputSchedule, StartTempoChangeAndStopGoOutOnTheirFrames) {
    test::EngineHarness h;
    MidiOutputSchedule s(48000, std::chrono::nanoseconds(0));
    // Start at block 10 (frame 2560), 150 BPM from block 200, stop at block 400, start at block 500.
    const std::vector<Sent> sent = play(h, s, 700,
                                        {{0, cmd::SetTempo{6, 6, 120.0f}},
                                         {10, cmd::Transport{0, true}},
                                         {200, cmd::SetTempo{6, 6, 150.0f}},
                                         {400, cmd::Transport{0, false}},
                                         {500, cmd::Transport{0, true}}});
    const double frame_ms = 1000.0 / 48000.0;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().status, 0xFA);
    EXPECT_NEAR(sent.front().ms, 2560 * frame_ms, 1e-3);

    // 24 clocks per quarter note: 20.833 ms at 120 BPM, 16.667 ms at 150 BPM, to the frame.
    const double change_ms = 200 * 256 * frame_ms;
    for (double interval : clock_intervals(sent, 0.0, change_ms))
        EXPECT_NEAR(interval, 1000.0 / 48, frame_ms);
    const std::vector<double> faster = clock_intervals(sent, change_ms + 20.0, 400 * 256 * frame_ms - 1.0);
    ASSERT_GT(faster.size(), 50u);
    for (double interval : faster) EXPECT_NEAR(interval, 1000.0 / 60, frame_ms);

    // Stopped: FC on its frame, then no clock until the second start.
    const double stop_ms = 400 * 256 * frame_ms;
    const double restart_ms = 500 * 256 * frame_ms;
    std::vector<uint8_t> around_stop;
    for (const Sent& x : sent)
        if (x.ms > stop_ms - 1.0 && x.ms < restart_ms + 20.0) around_stop.push_back(x.status);
    ASSERT_GE(around_stop.size(), 3u);
    EXPECT_EQ(around_stop[0], 0xFC);
    EXPECT_EQ(around_stop[1], 0xFA);
    EXPECT_EQ(around_stop[2], 0xF8);
    for (const Sent& x : sent) {
        if (x.status == 0xFC) {
            EXPECT_NEAR(x.ms, stop_ms, 1e-3);
        }
        if (x.status == 0xFA && x.ms > stop_ms) {
            EXPECT_NEAR(x.ms, restart_ms, 1e-3);
        }
    }
}

// When the thread looks again, after 100 steady 256-frame callbacks with 256 frames of latency.
struct WakeCase {
    const char* name;
    bool engine_idle;
    std::optional<std::chrono::microseconds> command_after_newest;  // a command sent after it
    std::chrono::microseconds now_after_next_heard;  // now, from when the next buffer's first frame is heard
    std::chrono::microseconds wake_after_now;        // expected
    bool until_command;
};

TEST(MidiOutputSchedule, LooksOncePerBufferWhileTheEngineMakesMidiAndRestsWhileItIsIdle) {
    const auto block = std::chrono::nanoseconds(256LL * 1'000'000'000 / 48000);
    const std::vector<WakeCase> cases = {
        // Playing: once per buffer, when its first frame is heard (now is a buffer before that).
        {"playing", false, std::nullopt, -microseconds(5333), microseconds(5333), false},
        {"idle", true, std::nullopt, -microseconds(5333), MIDI_OUTPUT_IDLE_SLEEP, true},
        // A note or Play after idle: the next buffer may carry its MIDI.
        {"command after idle", true, microseconds(500), -microseconds(5333), microseconds(5333), false},
        {"buffer late", false, std::nullopt, microseconds(1000), MIDI_OUTPUT_RETRY, false},
        {"device stopped", false, std::nullopt, microseconds(60'000), MIDI_OUTPUT_QUIET_POLL, true},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        MidiOutputSchedule s(48000, block);
        MonotonicTime newest = T0;
        for (int b = 0; b < 100; ++b) {
            newest = T0 + b * block;
            s.observe(CallbackTiming{256ULL * static_cast<uint64_t>(b), newest, 256, c.engine_idle});
        }
        const MonotonicTime commands = c.command_after_newest ? newest + *c.command_after_newest : T0;
        const MonotonicTime now = newest + 2 * block + c.now_after_next_heard;
        const MidiWake wake = s.next_wake(now, commands);
        using Micros = std::chrono::duration<double, std::micro>;
        EXPECT_NEAR(Micros(wake.at - now).count(), Micros(c.wake_after_now).count(), 1.0);
        EXPECT_EQ(wake.until_command, c.until_command);
    }
}

TEST(MidiOutputSchedule, AWaitingPacketOrMissingCallbackTimesShortenTheRest) {
    MidiOutputSchedule s(48000, milliseconds(5));
    EXPECT_EQ(s.next_wake(T0, T0).at, T0 + MIDI_OUTPUT_POLL);  // no callback times: packets go on arrival

    s.observe(CallbackTiming{0, T0, 256, true});
    s.add(stamped(0x80, 480), T0);  // a note-off the engine made as it went idle, due at 15 ms
    const MidiWake wake = s.next_wake(T0 + milliseconds(1), T0 - milliseconds(1));
    EXPECT_EQ(wake.at, T0 + milliseconds(15));
}

}  // namespace
}  // namespace kilnmoth
