// The audio thread never allocates: ten seconds of a busy song (every engine, inserts, sends,
// uploads, live notes and record edits flowing) rendered under a counting operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "../../bench/engine_scenarios.h"
#include "audio/sample_upload_chunks.h"
#include "engine_harness.h"
#include "support/counting_operator_new.h"

namespace kilnmoth {
namespace {

TEST(EngineRealTime, TenSecondsOfABusySongAllocateNothing) {
    test::EngineHarness h;
    const scenario::EngineScenario song = scenario::busy_song();
    for (const auto& u : song.uploads) h.feed.upload_sample_slot(u.slot, u.samples);
    for (const EngineCommand& c : song.commands) h.send(c);
    h.settle();

    // Commands and chunks prepared before counting starts; the loop only pushes copies into the rings.
    const std::vector<float> take = scenario::test_sample(64 * 40, 330.0f);
    std::vector<EngineCommand> edits = {
        cmd::SetPhraseStep{3, 5, PhraseStep{50, 0x60, 3, {FxSlot{0, 0x47}, {}, {}}}},
        cmd::SetMixerChannel{2, ChannelStrip{0xE0, 0x30, false, false, 0x80, 0x80, 0x80}},
        cmd::SetTrackFx{
            7, TrackFxSlot{{0x10, 0xF0, 0x30, 0x90, 0xA0, 0x60, 0xC0, 0xC0, 0x30, 0xC0, 0x20, 0x20}}},
        cmd::SetGlobalFx{
            GlobalFxParams{0x60, 0xC0, 0x80, 0x20, 0xC0, 0x80, 0xE0, 0x20, 0x80, 0xE0, 0x80, 0xF0}},
        cmd::SetInstrument{6,
                           InstrumentSlot{6, 0, 1, 0, 0, 0, 0, 0, 0xD0, 0x20, 0xD0, 0x80, 0x80, 0x80, 0x80}},
        cmd::SetDrumKit{6, default_kit()},
        cmd::SetTableRow{1, 4, TableRow{3, 0x90, {FxSlot{6, 1}, {}, {}}}},
        cmd::SetChainRow{4, 1, 20, 7},
        cmd::SetSongCell{1, 9, std::nullopt},
        cmd::SetTempo{5, 7, 171.0f},
    };

    long frames_with_sound = 0;
    uint16_t tracks_heard = 0;
    long midi_packets = 0;
    long total_allocations = 0;
    constexpr int FRAMES = 48000 * 10;
    for (int i = 0; i < FRAMES; ++i) {
        if (i % 997 == 0)
            h.queues.ui.commands.push(cmd::NoteOn{static_cast<uint8_t>(i % 16), static_cast<uint8_t>(i % 7),
                                                  static_cast<uint8_t>(40 + i % 30), 100});
        if (i % 1499 == 0) h.queues.ui.commands.push(cmd::NoteOff{static_cast<uint8_t>((i + 5) % 16)});
        if (i % 701 == 0) h.queues.ui.commands.push(edits[static_cast<size_t>(i / 701) % edits.size()]);
        if (i % 53 == 0) {
            h.queues.ui.uploads.push(
                make_upload_chunk(static_cast<uint8_t>(i % 8), take, static_cast<uint32_t>(i / 53) % 40));
        }
        if (i == FRAMES / 2) h.queues.ui.commands.push(cmd::Transport{0, false});
        if (i == FRAMES / 2 + 4800) h.queues.ui.commands.push(cmd::Transport{1, true});

        EngineFrame f;
        {
            const test::AllocationCounter counter;
            f = h.engine->render_stereo_frame_with_stems();
            total_allocations += counter.count();
        }

        frames_with_sound += std::fabs(f.master.left) > 1e-4f;
        for (int t = 0; t < NUM_TRACKS; ++t) {
            if (f.stems[static_cast<size_t>(t)].left != 0.0f)
                tracks_heard = static_cast<uint16_t>(tracks_heard | (1u << t));
        }
        if (i % 512 == 0) {
            AudioTelemetry telemetry;
            while (h.queues.ui.telemetry.pop(telemetry)) {
            }
            StampedMidiPacket p;
            while (h.queues.ui.midi_out.pop(p)) ++midi_packets;
        }
    }
    EXPECT_EQ(total_allocations, 0);
    // It really was busy: sound most of the time, every track heard, MIDI notes and clock flowing.
    EXPECT_GT(frames_with_sound, FRAMES / 2);
    EXPECT_EQ(tracks_heard, 0xFFFF);
    EXPECT_GT(midi_packets, 1000);
}

}  // namespace
}  // namespace kilnmoth
