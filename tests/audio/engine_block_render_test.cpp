// The block render (the export's, on one or two threads) against the frame-by-frame render it
// stands for: the same song, the same commands between blocks, the same output to the bit, and the
// same MIDI with the same frame stamps.
#include <gtest/gtest.h>

#include <vector>

#include "../../bench/engine_scenarios.h"
#include "audio/track_render_helper.h"
#include "engine_harness.h"

namespace kilnmoth {
namespace {

struct Rendered {
    std::vector<EngineFrame> frames;
    std::vector<StampedMidiPacket> midi;
    uint32_t nonfinite_resets = 0;
};

// Plays `song` for a few seconds, in blocks of uneven sizes, with live notes, edits, a stop and a new
// start between blocks; by_block false renders frame by frame.
Rendered play(const scenario::EngineScenario& song, bool by_block, TrackRenderHelper* helper) {
    test::EngineHarness h;
    for (const auto& u : song.uploads) h.feed.upload_sample_slot(u.slot, u.samples);
    for (const EngineCommand& c : song.commands) h.send(c);
    h.settle();

    const std::vector<EngineCommand> between = {
        cmd::NoteOn{3, 2, 52, 100},
        cmd::SetMixerChannel{2, ChannelStrip{0xE0, 0x30, false, false, 0x80, 0x80, 0x80}},
        cmd::SetTrackFx{
            7, TrackFxSlot{{0x10, 0xF0, 0x30, 0x90, 0xA0, 0x60, 0xC0, 0xC0, 0x30, 0xC0, 0x20, 0x20}}},
        cmd::SetTempo{5, 7, 171.0f},
        cmd::NoteOff{3},
        cmd::Transport{0, false},
        cmd::Transport{1, true},
    };
    const std::vector<int> block_sizes = {1, 512, 333, 4096, 700, 2049, 64, 9000, 17, 12000};

    Rendered out;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t b = 0; b < block_sizes.size(); ++b) {
            h.queues.ui.commands.push(between[(b + static_cast<std::size_t>(round)) % between.size()]);
            const auto n = static_cast<std::size_t>(block_sizes[b]);
            const std::size_t at = out.frames.size();
            out.frames.resize(at + n);
            if (by_block) {
                h.engine->render_block_with_stems(std::span(out.frames).subspan(at, n), helper);
            } else {
                for (std::size_t i = 0; i < n; ++i)
                    out.frames[at + i] = h.engine->render_stereo_frame_with_stems();
            }
            h.queues.ui.midi_out.consume_all([&out](const StampedMidiPacket& p) { out.midi.push_back(p); });
            h.telemetry();
        }
    }
    out.nonfinite_resets = h.engine->nonfinite_resets();
    return out;
}

void expect_same(const Rendered& reference, const Rendered& blocks) {
    ASSERT_EQ(reference.frames.size(), blocks.frames.size());
    long differing = 0;
    double loudest = 0.0;
    for (std::size_t i = 0; i < reference.frames.size(); ++i) {
        const EngineFrame& a = reference.frames[i];
        const EngineFrame& b = blocks.frames[i];
        loudest = std::max(loudest, static_cast<double>(std::fabs(a.master.left)));
        differing += a.master.left != b.master.left || a.master.right != b.master.right;
        for (std::size_t t = 0; t < NUM_TRACKS; ++t)
            differing += a.stems[t].left != b.stems[t].left || a.stems[t].right != b.stems[t].right;
    }
    EXPECT_GT(loudest, 0.05);  // the song was heard
    EXPECT_EQ(differing, 0);
    ASSERT_EQ(reference.midi.size(), blocks.midi.size());
    for (std::size_t i = 0; i < reference.midi.size(); ++i) {
        EXPECT_EQ(reference.midi[i].frame, blocks.midi[i].frame) << "packet " << i;
        const MidiPacket& a = reference.midi[i].packet;
        const MidiPacket& b = blocks.midi[i].packet;
        EXPECT_TRUE(a.status == b.status && a.data1 == b.data1 && a.data2 == b.data2 && a.count == b.count)
            << "packet " << i;
    }
    EXPECT_EQ(reference.nonfinite_resets, blocks.nonfinite_resets);
}

TEST(EngineBlockRender, EqualsTheFrameByFrameRenderOnOneAndTwoThreads) {
    TrackRenderHelper helper;
    for (const scenario::EngineScenario& song : {scenario::busy_song(), scenario::worst_case(6)}) {
        const Rendered reference = play(song, false, nullptr);
        expect_same(reference, play(song, true, nullptr));
        expect_same(reference, play(song, true, &helper));
    }
}

}  // namespace
}  // namespace kilnmoth
