// Proves the audio-thread calls never allocate: global operator new counts while a flag is up, and
// every engine is driven through note_on, note_off, parameter, kit and track-state changes and
// thousands of rendered frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <numbers>

#include "support/counting_operator_new.h"
#include "synth/engine_tables.h"
#include "synth_test_util.h"

namespace kilnmoth {
namespace {

using CountAllocations = test::AllocationCounter;

// Builds the pool, voices, buffer and slots first, then starts the counter and plays 24 notes on
// each engine in turn. Each pass sets track state, starts a note, renders, drains MIDI packets and
// edits the slot for the next pass. Anything that has to allocate must therefore stay above the
// counter, or the test fails for the wrong reason.
TEST(RealtimeAllocation, EveryEngineRendersWithoutAllocating) {
    auto pool = PreallocatedSamplePool::create();
    std::vector<float> x(24000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * static_cast<float>(std::sin(0.03 * static_cast<double>(i)));
    pool->write(0, 0, x.data(), 24000);
    pool->set_length(0, 24000);
    DrumKit kit = default_kit();
    kit[5] = {1, 0, 0x80, 0x80, 0x80, 0xD0, 0x80};  // one sample pad

    std::vector<MultiSynthVoice> voices;
    voices.reserve(NUM_ENGINES);
    for (int e = 0; e < NUM_ENGINES; ++e) voices.emplace_back(48000.0f, pool);
    std::vector<float> buffer(2 * 256);
    std::array<InstrumentSlot, NUM_ENGINES> slots{};
    for (int e = 0; e < NUM_ENGINES; ++e) {
        slots[e] = InstrumentSlot{};
        slots[e].engine = static_cast<uint8_t>(e);
        slots[e].param_a = static_cast<uint8_t>(e + 1);
    }
    TrackFxState fx;
    fx.arp_on = 1;
    fx.arp_interval_1 = 4;
    fx.arp_interval_2 = 7;
    fx.cutoff = {true, 0.4f};
    long packets = 0;

    CountAllocations counter;
    for (int e = 0; e < NUM_ENGINES; ++e) {
        MultiSynthVoice& voice = voices[e];
        voice.set_drum_kit(kit);
        voice.apply_instrument_params(slots[e]);
        for (int note = 0; note < 24; ++note) {
            fx.arp_step = static_cast<uint8_t>(note % 3);
            voice.set_track_fx_state(fx);
            voice.note_on(static_cast<float>(36 + note), 0.8f);
            voice.render_stereo(buffer.data(), 256);
            // Three notes out of four are retriggered without a release, so both paths are
            // covered.
            if (note % 4 == 3) voice.note_off();
            voice.render_stereo(buffer.data(), 128);
            packets += voice.drain_midi_packets([](const MidiPacket&) {});
            // Parameters change after rendering, with a note possibly still sounding. The largest
            // values, 23 x 11 = 253 and 64 + 23 x 5 = 179, fit a byte without wrapping.
            slots[e].param_b = static_cast<uint8_t>(note * 11);
            slots[e].cutoff = static_cast<uint8_t>(0x40 + note * 5);
            voice.apply_instrument_params(slots[e]);
        }
    }
    // Read before the expectations, so nothing they allocate can enter the result.
    const long allocations = counter.count();
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(packets, 0);  // the MIDI-out engine really ran
}

}  // namespace
}  // namespace kilnmoth
