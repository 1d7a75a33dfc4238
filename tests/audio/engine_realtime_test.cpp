// The audio thread never allocates: ten seconds of a busy song (every engine, inserts, sends,
// uploads, live notes, record edits, and MIDI input with its clock flowing) rendered under a counting
// operator new.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <new>

#include "../../bench/engine_scenarios.h"
#include "audio/engine_handoff.h"
#include "audio/midi_output_thread.h"
#include "audio/sample_upload_chunks.h"
#include "engine_harness.h"
#include "support/counting_operator_new.h"

namespace kilnmoth {
namespace {

// One loop over frames feeds commands, upload chunks and MIDI into the engine's rings, then runs
// begin_buffer at every 256th frame and the render of each frame inside their own counters. The
// checks at the end on sound, tracks and MIDI carry as much weight as the zero, since an idle
// engine could pass that one without proving anything.
TEST(EngineRealTime, TenSecondsOfABusySongAllocateNothing) {
    test::EngineHarness h;
    const scenario::EngineScenario song = scenario::busy_song();
    for (const auto& u : song.uploads) h.feed.upload_sample_slot(u.slot, u.samples);
    for (const EngineCommand& c : song.commands) h.send(c);
    h.settle();

    // Commands and chunks prepared before counting starts; the loop only pushes copies into the rings.
    const std::vector<float> take = scenario::test_sample(64 * 40, 330.0f);
    // One of these thirteen records goes out every 701 frames, so the list comes round after 9113
    // frames, about 52 times in the run. The order matters near the end: the clock source switched
    // on by the eleventh is switched back by the thirteenth, 1402 frames later, so both changes
    // are exercised and neither lasts.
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
        cmd::SetClockSource{true},
        cmd::SetLiveInput{3, 2, 0},
        cmd::SetClockSource{false},
    };
    h.send(cmd::SetLiveInput{2, 5, 0});
    // Inbound MIDI as the input callback stamps it: notes, controllers and a clock with its transport.
    const std::vector<MidiPacket> inbound = {MidiPacket::one(0xFA),          MidiPacket::three(0x90, 48, 100),
                                             MidiPacket::one(0xF8),          MidiPacket::three(0xB0, 74, 9),
                                             MidiPacket::three(0x80, 48, 0), MidiPacket::three(0xF2, 8, 0),
                                             MidiPacket::one(0xFC),          MidiPacket::one(0xFB),
                                             MidiPacket::three(0x90, 55, 1)};

    long frames_with_sound = 0;
    uint16_t tracks_heard = 0;
    long midi_packets = 0;
    long notes_recorded = 0;
    long total_allocations = 0;
    constexpr int FRAMES = 48000 * 10;
    for (int i = 0; i < FRAMES; ++i) {
        // The periods 997, 1499, 701 and 53 are primes, so the events drift against one another
        // and against the 256-frame buffers. As 997 is odd, sixteen notes in a row visit all
        // sixteen tracks; i = 997 gives track 5, instrument 3 and note 47.
        if (i % 997 == 0)
            h.queues.ui.commands.push(cmd::NoteOn{static_cast<uint8_t>(i % 16), static_cast<uint8_t>(i % 7),
                                                  static_cast<uint8_t>(40 + i % 30), 100});
        if (i % 1499 == 0) h.queues.ui.commands.push(cmd::NoteOff{static_cast<uint8_t>((i + 5) % 16)});
        if (i % 701 == 0) h.queues.ui.commands.push(edits[static_cast<size_t>(i / 701) % edits.size()]);
        if (i % 53 == 0) {
            // The take is 40 chunks of 64 frames, and both slot and chunk follow from i: at i = 53
            // slot 5 gets chunk 1, at i = 106 slot 2 gets chunk 2. Slots are thus rewritten
            // piecemeal while the song plays.
            h.queues.ui.uploads.push(
                make_upload_chunk(static_cast<uint8_t>(i % 8), take, static_cast<uint32_t>(i / 53) % 40));
        }
        if (i % 256 == 0) {
            // A device buffer begins: the callback's time, and what arrived during the last buffer.
            const int64_t called_ns = 1'000'000'000 + static_cast<int64_t>(i / 256) * 5'333'333;
            // Three of the nine packets arrive per buffer, so the list repeats every three
            // buffers. Their stamps lie 4, 3 and 2 ms before this callback, inside the previous
            // buffer's 5.33 ms.
            for (int k = 0; k < 3; ++k) {
                const MidiPacket& p = inbound[static_cast<size_t>(i / 256 * 3 + k) % inbound.size()];
                h.midi_in->ring.push(StampedMidiInput{p, called_ns - 4'000'000 + k * 1'000'000});
            }
            // The counter lives just around the engine call, so the test's own pushes, pops and
            // bookkeeping stay out of the total.
            const test::AllocationCounter counter;
            h.engine->begin_buffer(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(called_ns)),
                                   256);
            total_allocations += counter.count();
        }
        // Stopping at five seconds and starting again 4800 frames (100 ms) later puts both
        // transport changes in the counted run.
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
            // Bit t is set once stem t gives a nonzero left sample, so 0xFFFF at the end means all
            // sixteen tracks sounded.
            if (f.stems[static_cast<size_t>(t)].left != 0.0f)
                tracks_heard = static_cast<uint16_t>(tracks_heard | (1u << t));
        }
        // The outgoing rings are emptied here because nothing else reads them, and a full ring
        // would stop the packet and note counts from growing. At 48 kHz telemetry comes every 533
        // frames, so draining every 512 keeps up with it.
        if (i % 512 == 0) {
            AudioTelemetry telemetry;
            while (h.queues.ui.telemetry.pop(telemetry)) {
            }
            StampedMidiPacket p;
            while (h.queues.ui.midi_out.pop(p)) ++midi_packets;
            RecordedInputNote played;
            while (h.queues.ui.played_in.pop(played)) ++notes_recorded;
        }
    }
    EXPECT_EQ(total_allocations, 0);
    // It really was busy: sound most of the time, every track heard, MIDI notes and clock flowing.
    EXPECT_GT(frames_with_sound, FRAMES / 2);
    EXPECT_EQ(tracks_heard, 0xFFFF);
    EXPECT_GT(midi_packets, 1000);
    EXPECT_GT(notes_recorded, 10);
}

TEST(EngineRealTime, ResettingAVoiceAfterANanAllocatesNothing) {
    test::EngineHarness h;
    h.open_strip(0);
    std::vector<float> poisoned(4800, 0.25f);
    // One NaN among finite samples is enough: the sampler has to play past frame 100 to meet it,
    // and the samples after it are ordinary again.
    poisoned[100] = std::numeric_limits<float>::quiet_NaN();
    h.feed.upload_sample_slot(0, poisoned);
    InstrumentSlot sampler = test::dry_triangle();
    sampler.engine = 4;
    sampler.param_b = 0x00;  // slot 0
    h.send(cmd::SetInstrument{0, sampler});
    h.send(cmd::NoteOn{0, 0, 60, 100});
    h.settle();
    long allocations = 0;
    for (int i = 0; i < 4800; ++i) {
        const test::AllocationCounter counter;
        h.engine->render_stereo_frame_with_stems();
        allocations += counter.count();
    }
    // Exactly one reset shows that the NaN reached the engine's check and that later frames did
    // not trip it again. Without this the zero below could come from a run in which no reset took
    // place.
    EXPECT_EQ(h.engine->nonfinite_resets(), 1u);
    EXPECT_EQ(allocations, 0);
}

// The device callback and the fallback clock both go through the handoff: claiming the engine, the
// buffer and the timing report allocate nothing either, whether the driver holds the engine or not.
TEST(EngineRealTime, BuffersThroughTheHandoffAllocateNothing) {
    EngineQueues queues = make_engine_queues();
    CallbackTimingRing timings = make_callback_timing_ring();
    EngineFeed feed(queues.ui.commands, queues.ui.uploads);
    EngineHandoff handoff(std::make_unique<AudioEngineCore>(48000, queues.engine), timings.producer);
    const uint32_t device = handoff.new_driver_id();
    const uint32_t fallback = handoff.new_driver_id();
    // For the first 100 rounds the device driver holds the engine, then the fallback does. Both
    // drivers call in on every round, so each is measured while holding the engine and while not.
    handoff.hand_to(device);
    feed.send(cmd::Transport{0, true});
    feed.flush();
    std::vector<float> out(2 * 256);
    AudioBuffer buffer;
    buffer.f32 = out.data();
    buffer.frames = 256;
    buffer.channels = 2;
    buffer.callback_time = std::chrono::steady_clock::now();
    long allocations = 0;
    for (int i = 0; i < 200; ++i) {
        if (i == 100) handoff.hand_to(fallback);
        // Timing reports are drained before the counter starts, so the ring has room for the next
        // ones and the popping is not measured.
        CallbackTiming t;
        while (timings.consumer.pop(t)) {
        }
        const test::AllocationCounter counter;
        handoff.render_device_buffer(device, buffer);
        handoff.render_unheard_block(fallback, 256, *buffer.callback_time);
        allocations += counter.count();
    }
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace kilnmoth
