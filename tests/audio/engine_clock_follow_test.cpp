// The engine following the MIDI input's clock: the song starts, ticks and stops with the pulses, at
// the frames they are placed at, passes the clock on to MIDI out, and reports the followed tempo.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine_harness.h"

namespace kilnmoth {
namespace {

constexpr uint32_t BUFFER = 256;
constexpr double RATE = 48000.0;
using test::at_ns;
using test::ns_of_frame;

struct FollowingEngine {
    test::EngineHarness h;
    uint64_t buffers = 0;

    FollowingEngine() {
        h.send(cmd::SetTempo{6, 6, 90.0f});
        h.send(cmd::SetChainRow{0, 0, 0, 0});
        h.send(cmd::SetSongCell{0, 0, 0});
        h.send(cmd::SetClockSource{true});
        h.feed.flush();
        for (int i = 0; i < 20; ++i) render_buffer();
    }
    void render_buffer() {
        h.engine->begin_buffer(at_ns(ns_of_frame(static_cast<double>(buffers * BUFFER))), BUFFER);
        for (uint32_t i = 0; i < BUFFER; ++i) h.engine->render_stereo_frame_with_stems();
        ++buffers;
    }
    // A message arriving at `frame` (on the callbacks' clock); rendered up to it first.
    void arrive(uint8_t status, double frame, uint8_t d1 = 0, uint8_t d2 = 0) {
        while (static_cast<double>(buffers * BUFFER) <= frame) render_buffer();
        const MidiPacket p = status == 0xF2 ? MidiPacket::three(status, d1, d2) : MidiPacket::one(status);
        ASSERT_TRUE(h.midi_in->ring.push(StampedMidiInput{p, ns_of_frame(frame)}));
    }
    std::vector<StampedMidiPacket> midi_out() {
        std::vector<StampedMidiPacket> out;
        StampedMidiPacket p;
        while (h.queues.ui.midi_out.pop(p)) out.push_back(p);
        return out;
    }
};

TEST(EngineClockFollow, StartTicksAndStopComeWithThePulsesAtTheirFrames) {
    FollowingEngine e;
    e.midi_out();
    const double interval = RATE * 60.0 / (128.0 * 24.0);  // 937.5 frames: 128 BPM
    // A quarter frame off the grid, so that no pulse falls halfway between two frames.
    const double first = static_cast<double>(e.buffers * BUFFER) + 100.25;
    e.arrive(0xFA, first - 300.0);
    for (int i = 0; i < 48; ++i) e.arrive(0xF8, first + interval * i);
    e.arrive(0xFC, first + interval * 47.3);
    for (int i = 0; i < 4; ++i) e.render_buffer();

    std::vector<uint64_t> clock_frames;
    uint64_t start_frame = 0, stop_frame = 0;
    for (const StampedMidiPacket& p : e.midi_out()) {
        if (p.packet.status == 0xF8) clock_frames.push_back(p.frame);
        if (p.packet.status == 0xFA) start_frame = p.frame;
        if (p.packet.status == 0xFC) stop_frame = p.frame;
    }
    // The first pulse starts the song (tick 0); each later one is one tick, one buffer after it.
    EXPECT_EQ(start_frame, static_cast<uint64_t>(std::llround(first)) + BUFFER);
    ASSERT_EQ(clock_frames.size(), 47u);
    for (std::size_t i = 0; i < clock_frames.size(); ++i)
        EXPECT_EQ(clock_frames[i], static_cast<uint64_t>(std::llround(first + interval * (i + 1))) + BUFFER)
            << i;
    EXPECT_EQ(stop_frame, static_cast<uint64_t>(std::llround(first + interval * 47.3)) + BUFFER);
    EXPECT_FALSE(e.h.engine->sequencer().playing());
    EXPECT_EQ(e.h.engine->sequencer().tick_count(), 47u);
    EXPECT_EQ(e.h.engine->sequencer().step_count(), 7u);  // six ticks a step

    const std::vector<AudioTelemetry> telemetry = e.h.telemetry();
    ASSERT_FALSE(telemetry.empty());
    EXPECT_TRUE(telemetry.back().following_clock);
    EXPECT_NEAR(telemetry.back().followed_bpm, 128.0f, 0.05f);
    // The song's own tempo is left alone, and an edit of it does not move the followed tempo.
    e.h.send(cmd::SetTempo{6, 6, 100.0f});
    e.h.feed.flush();
    e.render_buffer();
    EXPECT_NEAR(e.h.engine->sequencer().tempo(), 128.0f, 0.5f);
}

TEST(EngineClockFollow, ContinueFromASongPositionAndBackToTheSongsTempo) {
    FollowingEngine e;
    const double interval = 1000.0;  // 120 BPM
    double f = static_cast<double>(e.buffers * BUFFER) + 10.0;
    e.arrive(0xF2, f, 20, 0);  // 20 sixteenths: step 20 with six ticks a step
    e.arrive(0xFB, f + 1.0);
    for (int i = 0; i < 7; ++i) e.arrive(0xF8, f + 100.0 + interval * i);
    for (int i = 0; i < 3; ++i) e.render_buffer();
    EXPECT_TRUE(e.h.engine->sequencer().playing());
    EXPECT_EQ(e.h.engine->sequencer().step_count(), 21u);      // 20, then six more ticks
    EXPECT_EQ(e.h.engine->sequencer().track(0).play.step, 5);  // phrase steps wrap at 16

    e.h.send(cmd::SetClockSource{false});
    e.h.feed.flush();
    e.render_buffer();
    EXPECT_FLOAT_EQ(e.h.engine->sequencer().tempo(), 90.0f);
    const uint64_t ticks = e.h.engine->sequencer().tick_count();
    for (int i = 0; i < 10; ++i) e.render_buffer();  // the song's own clock runs again
    EXPECT_GT(e.h.engine->sequencer().tick_count(), ticks);
}

}  // namespace
}  // namespace kilnmoth
