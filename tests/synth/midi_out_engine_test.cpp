// The MIDI-out engine: the packet sequence of notes, program change and the four controller lanes,
// the queue limit and the monitor tone.
#include <gtest/gtest.h>

#include <vector>

#include "synth/engine_tables.h"
#include "synth_test_util.h"

namespace kilnmoth {
namespace {

// Drives a whole voice through its public calls and compares the queued MIDI messages exactly.
// Each test applies an instrument slot, may set track state, plays notes and then drains the
// queue. Draining empties it, so a later expectation covers only what was sent since the last
// drain. Packets are queued by note_on and note_off themselves, so only the envelope test has to
// render audio.
constexpr float SR = 48000.0f;

std::vector<MidiPacket> drain(MultiSynthVoice& voice) {
    std::vector<MidiPacket> out;
    voice.drain_midi_packets([&](const MidiPacket& p) { out.push_back(p); });
    return out;
}

// Channel 2, program 5, controller 1 = 0x40/2, controller 71 = 0x20/2, cutoff 0xFF, pan 0x80.
InstrumentSlot midi_instrument() {
    // Only the low four bits of 0x12 select the channel, so the status bytes expected below end in
    // 2: 0x82, 0x92, 0xB2 and 0xC2.
    InstrumentSlot slot = test::plain_instrument(ENGINE_MIDI_OUT, 0x12, 0x05, 0x40, 0x20);
    slot.cutoff = 0xFF;
    slot.pan = 0x80;
    return slot;
}

TEST(MidiOutEngine, FirstNoteSendsProgramLanesThenNoteOnAndTheNextOnlyNoteOffAndNoteOn) {
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(midi_instrument());
    voice.note_on(60.0f, 1.0f);
    // Program and controllers must precede the Note On, so the receiver has its sound set before
    // the note starts. Velocity 1.0 is sent as 100.
    EXPECT_EQ(drain(voice), (std::vector<MidiPacket>{
                                MidiPacket::two(0xC2, 5),
                                MidiPacket::three(0xB2, 1, 32),
                                MidiPacket::three(0xB2, 71, 16),
                                MidiPacket::three(0xB2, 74, 127),
                                MidiPacket::three(0xB2, 10, 64),
                                MidiPacket::three(0x92, 60, 100),
                            }));
    voice.note_on(62.0f, 0.5f);
    // The lanes kept their values, so none is repeated. The old note ends before the new one
    // starts, and velocity 0.5 becomes 50.
    EXPECT_EQ(drain(voice),
              (std::vector<MidiPacket>{MidiPacket::three(0x82, 60, 0), MidiPacket::three(0x92, 62, 50)}));
    voice.note_off();
    EXPECT_EQ(drain(voice), (std::vector<MidiPacket>{MidiPacket::three(0x82, 62, 0)}));
    voice.note_off();  // nothing sounding: nothing sent
    EXPECT_TRUE(drain(voice).empty());
}

TEST(MidiOutEngine, ProgramAbove127IsNeverSentAndChangedLanesAreResent) {
    InstrumentSlot slot = midi_instrument();
    slot.param_b = 200;
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(slot);
    voice.note_on(60.0f, 1.0f);
    std::vector<MidiPacket> first = drain(voice);
    // The usual six packets less the program change: four controllers and the Note On.
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0], MidiPacket::three(0xB2, 1, 32));

    // CUT and PAN overrides drive controllers 74 and 10 at the next note; controller 1 changes too.
    slot.param_c = 0x10;
    voice.apply_instrument_params(slot);
    TrackFxState fx;
    fx.cutoff = {true, 0.5f};
    fx.pan = {true, 0.0f};
    voice.set_track_fx_state(fx);
    voice.note_on(61.0f, 1.0f);
    // Controller 71 is absent because its value is still 16. The overrides replace the slot's own
    // cutoff and pan, which had been sent as 127 and 64.
    EXPECT_EQ(drain(voice), (std::vector<MidiPacket>{
                                MidiPacket::three(0x82, 60, 0),
                                MidiPacket::three(0xB2, 1, 8),
                                MidiPacket::three(0xB2, 74, 64),
                                MidiPacket::three(0xB2, 10, 0),
                                MidiPacket::three(0x92, 61, 100),
                            }));
}

TEST(MidiOutEngine, NoteNumberAddsTranspositionsAndVelocityIsClamped) {
    InstrumentSlot slot = midi_instrument();
    slot.transpose = -5;
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(slot);
    TrackFxState fx;
    fx.table_transpose = 2.4f;  // each term rounds on its own
    fx.pitch_offset = 1.6f;
    voice.set_track_fx_state(fx);
    voice.note_on(60.0f, 1.5f);
    std::vector<MidiPacket> packets = drain(voice);
    // Velocity 1.5 would give 150, above the largest MIDI data value, so 127 is sent.
    EXPECT_EQ(packets.back(), MidiPacket::three(0x92, 60 - 5 + 2 + 2, 127));
    voice.note_on(127.0f, 0.0f);
    packets = drain(voice);
    // 127 - 5 + 2 + 2 = 126 is still in range. Velocity 0 is raised to 1 because MIDI reads a Note
    // On with velocity 0 as a Note Off.
    EXPECT_EQ(packets.back(), MidiPacket::three(0x92, 126, 1));
    fx.pitch_offset = 100.0f;
    voice.set_track_fx_state(fx);
    voice.note_on(127.0f, 1.0f);
    // The sum is now 127 - 5 + 2 + 100 = 224, which is limited to note 127.
    EXPECT_EQ(drain(voice).back(), MidiPacket::three(0x92, 127, 100));
}

TEST(MidiOutEngine, QueueHoldsSixteenAndDropsTheRest) {
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(midi_instrument());
    for (int i = 0; i < 12; ++i) voice.note_on(static_cast<float>(40 + i), 1.0f);
    // The first note queues 6 packets and the other eleven 2 each, 28 in all; the last 12 are
    // lost.
    EXPECT_EQ(voice.pending_midi_packets(), 16);
    const std::vector<MidiPacket> packets = drain(voice);
    ASSERT_EQ(packets.size(), 16u);
    EXPECT_EQ(packets[5], MidiPacket::three(0x92, 40, 100));
    // Note 40 + k has its Note On at index 5 + 2k, so the last one kept, at index 15, is note 45.
    EXPECT_EQ(packets[14], MidiPacket::three(0x82, 44, 0));
    EXPECT_EQ(packets[15], MidiPacket::three(0x92, 45, 100));
}

TEST(MidiOutEngine, MonitorToneAndNoteOffWhenTheEnvelopeEnds) {
    InstrumentSlot slot = midi_instrument();
    slot.modulators[0] = {0, 0, 0x00, 0x20, 0x00};  // sustain 0: ends by itself after ~40 ms
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(slot);
    voice.note_on(69.0f, 1.0f);
    // Discards the starting packets, so the loop below stops only at a packet sent later.
    drain(voice);
    const test::StereoBuffer tone = test::render(voice, 960);
    EXPECT_NEAR(testing::zero_crossing_hz(tone.left, SR), 440.0, 4.0);
    std::vector<MidiPacket> packets;
    // Drains after every frame to catch the Note Off as it appears. The limit of 4800 frames, 100
    // ms, makes a missing one fail instead of hanging.
    for (int i = 0; i < 4800 && packets.empty(); ++i) {
        voice.render_frame();
        packets = drain(voice);
    }
    EXPECT_EQ(packets, (std::vector<MidiPacket>{MidiPacket::three(0x82, 69, 0)}));
    EXPECT_TRUE(test::all_exact_zero(test::render(voice, 1000).left));
    EXPECT_TRUE(drain(voice).empty());
}

TEST(MidiOutEngine, ChannelChangeStillEndsTheNoteOnItsOwnChannel) {
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(midi_instrument());
    voice.note_on(60.0f, 1.0f);
    drain(voice);
    InstrumentSlot slot = midi_instrument();
    slot.param_a = 0x07;
    voice.apply_instrument_params(slot);
    voice.note_on(64.0f, 1.0f);
    const std::vector<MidiPacket> packets = drain(voice);
    // The Note Off keeps channel 2, where note 60 was started; sent on the new channel 7 it would
    // leave that note hanging.
    EXPECT_EQ(packets.front(), MidiPacket::three(0x82, 60, 0));
    EXPECT_EQ(packets.back(), MidiPacket::three(0x97, 64, 100));
}

}  // namespace
}  // namespace kilnmoth
