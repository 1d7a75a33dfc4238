/*
 * Follows MIDI messages through the router in both directions. Inbound bytes from the fake's
 * deliver() are queued, and poll_inbound() turns them into events, log lines and a count, while
 * the engine has a ring of its own with arrival stamps. Outbound, two paths stay apart:
 * flush_outbound() drains the engine's queue only to count and log, and output_port()->send() puts
 * bytes on the wire. Simulated notes skip the queue and are logged and counted directly.
 */
#include <gtest/gtest.h>

#include <memory>

#include "router_fixture.h"

namespace kilnmoth::testing {
namespace {

using midi_in::ControlChange;
using midi_in::NoteOff;
using midi_in::NoteOn;

// The engine's side of the MIDI-out queue, as a plain list.
struct PacketSource {
    std::vector<MidiPacket> packets;
    // Read position. The packets stay in the vector, so a test can still use them after the router
    // has drained the source.
    std::size_t next = 0;
    // flush_outbound() is handed both this type and boost's lock-free queue, so pop() keeps the
    // queue's contract: true with p filled, false once nothing is left.
    bool pop(MidiPacket& p) {
        if (next >= packets.size()) return false;
        p = packets[next++];
        return true;
    }
};

TEST_F(RouterTest, InboundPacketsBecomeEventsInArrivalOrderAndAreLogged) {
    system_->inputs = {{"USB Keyboard"}};
    MidiIoRouter& r = start_router();
    for (const std::vector<uint8_t>& msg : std::vector<std::vector<uint8_t>>{{0x90, 0x3C, 0x64},
                                                                             {0xE0, 0x00, 0x40},
                                                                             {0xF8},
                                                                             {0x90, 0x3C, 0x00},
                                                                             {0xBF, 0x07, 0x50},
                                                                             {0x82, 0x40, 0x10},
                                                                             {0xC0, 0x05},
                                                                             {0xFE}}) {
        // The fake reports delivery for ignored messages too; what to drop is decided on the
        // router's side.
        ASSERT_TRUE(system_->deliver(msg));
    }
    // Eight messages give four events. The low half of the status byte is the channel, counted
    // from 0 here and from 1 in the log: 0xBF is channel 15 and prints as CH16. The second 0x90
    // has velocity 0 and therefore becomes a NoteOff.
    const std::vector<ParsedMidiInput> expected = {NoteOn{0, 0x3C, 0x64}, NoteOff{0, 0x3C},
                                                   ControlChange{15, 0x07, 0x50}, NoteOff{2, 0x40}};
    EXPECT_EQ(r.poll_inbound(), expected);
    // Pitch bend, the lone clock byte, the program change and Active Sensing leave no trace.
    const std::deque<std::string> log = {"CH01 NOTE ON  C-5 3C VEL 64 [90 3C 64]",
                                         "CH01 NOTE OFF C-5 3C [90 3C 00]", "CH16 CC #07   VAL 50 [BF 07 50]",
                                         "CH03 NOTE OFF E-5 40 [82 40 10]"};
    EXPECT_EQ(r.in_log(), log);
    // Messages that give no event are not counted as packets either.
    EXPECT_EQ(r.packets_in(), 4u);
    EXPECT_TRUE(r.poll_inbound().empty());
}

// The input callback only queues and raises a flag the loop checks: every message goes to the
// engine's ring stamped with its arrival, the UI's ring gets all but the clock pulses, and Active
// Sensing goes nowhere.
TEST_F(RouterTest, InboundMessagesGoStampedToTheEngineAndRaiseTheUisFlag) {
    system_->inputs = {{"USB Keyboard"}};
    MidiIoRouter& r = start_router();
    // This handle is taken before the port goes away and is read again at the end, so the router
    // has to update this same object rather than swap in another.
    std::shared_ptr<MidiEngineInput> engine = r.engine_input();
    EXPECT_TRUE(r.engine_plays_input());
    EXPECT_TRUE(engine->port_open.load());
    EXPECT_FALSE(r.take_input_waiting());
    // Arrival stamps come from the real monotonic clock, not from the hand-moved clock_, so two
    // readings around the deliveries bound them.
    const int64_t before = monotonic_now_ns();
    ASSERT_TRUE(system_->deliver({0xFE}));
    ASSERT_TRUE(system_->deliver({0xF8}));
    EXPECT_FALSE(r.take_input_waiting());  // a clock pulse is the engine's alone
    ASSERT_TRUE(system_->deliver({0x90, 0x3C, 0x64}));
    const int64_t after = monotonic_now_ns();
    EXPECT_TRUE(r.take_input_waiting());
    // Reading the flag also clears it, so one raise wakes the loop once.
    EXPECT_FALSE(r.take_input_waiting());  // once

    std::vector<StampedMidiInput> taken;
    StampedMidiInput in;
    while (engine->ring.pop(in)) taken.push_back(in);
    // Three messages were delivered and Active Sensing was dropped, which leaves the clock pulse
    // and the note, in arrival order.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].packet, MidiPacket::one(0xF8));
    EXPECT_EQ(taken[1].packet, MidiPacket::three(0x90, 0x3C, 0x64));
    for (const StampedMidiInput& t : taken) {
        EXPECT_GE(t.arrived_ns, before);
        EXPECT_LE(t.arrived_ns, after);
    }
    // The rings are independent: emptying the engine's above took nothing from the UI's, which
    // never held the clock pulse.
    EXPECT_EQ(r.poll_inbound().size(), 1u);  // the note

    // The engine hears when the port goes: it need not wait for MIDI that cannot come.
    system_->inputs.clear();
    // A full interval has to pass, or the check would return without looking at the emptied list.
    clock_.now += MIDI_HOTPLUG_INTERVAL;
    r.poll_hotplug();
    EXPECT_FALSE(engine->port_open.load());
}

TEST_F(RouterTest, InLogKeepsTheTenNewestLines) {
    system_->inputs = {{"USB Keyboard"}};
    MidiIoRouter& r = start_router();
    for (uint8_t i = 0; i < 15; ++i) {
        ASSERT_TRUE(system_->deliver({0x90, static_cast<uint8_t>(0x30 + i), 0x40}));
    }
    // The log's limit of ten does not touch the events: all fifteen notes come out of the poll.
    EXPECT_EQ(r.poll_inbound().size(), 15u);
    EXPECT_EQ(r.packets_in(), 15u);
    ASSERT_EQ(r.in_log().size(), 10u);
    // The notes run from 0x30 to 0x3E. The five oldest, 0x30 to 0x34, are pushed out, so the log
    // starts at 0x35.
    EXPECT_EQ(r.in_log().front(), MidiPacket::three(0x90, 0x35, 0x40).describe());
    EXPECT_EQ(r.in_log().back(), MidiPacket::three(0x90, 0x3E, 0x40).describe());
}

TEST_F(RouterTest, ClockTicksAreCountedButNotLogged) {
    system_->outputs = {{"Synth"}};
    MidiIoRouter& r = start_router();
    PacketSource engine{std::vector<MidiPacket>(24, MidiPacket::one(0xF8))};
    // The result tells whether any packet was taken, even when, as here, the log gains nothing
    // from it.
    EXPECT_TRUE(r.flush_outbound(engine));
    EXPECT_EQ(r.clock_ticks_out(), 24u);
    EXPECT_TRUE(r.out_log().empty());
    EXPECT_TRUE(system_->sent.empty());      // the output thread sends; the monitor only counts
    EXPECT_FALSE(r.flush_outbound(engine));  // nothing left
}

// Holds two odd packets among the ordinary ones: an empty one, which is neither sent nor logged,
// and one whose length field says 7 although a packet has three data bytes.
const std::vector<MidiPacket> MIXED_TRAFFIC = {MidiPacket::one(0xFA),
                                               MidiPacket{},
                                               MidiPacket::three(0x91, 0x3C, 0x64),
                                               MidiPacket::three(0x91, 0x3C, 0x00),
                                               MidiPacket::two(0xC1, 0x07),
                                               MidiPacket{0xB1, 0x0A, 0x40, 7},
                                               MidiPacket::one(0xFC)};

TEST_F(RouterTest, TheOutputPortSendsThroughTheConnectedOutput) {
    system_->outputs = {{"Drum Machine"}, {"Synth"}};
    MidiIoRouter& r = start_router();
    for (const MidiPacket& p : MIXED_TRAFFIC) r.output_port()->send(p);
    // Each entry is the port index and the bytes sent. Seven packets make six messages, because
    // the empty one is skipped.
    const std::vector<SentMessage> sent = {
        {0, {0xFA}},       {0, {0x91, 0x3C, 0x64}}, {0, {0x91, 0x3C, 0x00}},
        {0, {0xC1, 0x07}}, {0, {0xB1, 0x0A, 0x40}},  // never more than three bytes
        {0, {0xFC}}};
    EXPECT_EQ(system_->sent, sent);

    // Cycling moves the same port object to the next output: a running output thread follows.
    r.cycle_output_port();
    EXPECT_TRUE(r.output_port()->send(MidiPacket::one(0xF8)));
    // The index is now 1, the Synth: the send went to the output chosen by the cycle.
    EXPECT_EQ(system_->sent.back(), (SentMessage{1, {0xF8}}));
}

TEST_F(RouterTest, OutboundPacketsAreCountedAndLogged) {
    system_->outputs = {{"Synth"}};
    MidiIoRouter& r = start_router();
    PacketSource engine{MIXED_TRAFFIC};
    EXPECT_TRUE(r.flush_outbound(engine));
    EXPECT_EQ(r.notes_out(), 1u);  // a velocity-0 note-on is a note-off
    const std::deque<std::string> log = {"RT CLOCK START (FA)",
                                         "CH02 NOTE ON  C-5 3C VEL 64 [91 3C 64]",
                                         "CH02 NOTE OFF C-5 3C [91 3C 00]",
                                         "CH02 PROG CHG 07 [C1 07]",
                                         "CH02 CC #0A   VAL 40 [B1 0A 40]",
                                         "RT CLOCK STOP (FC)"};
    // Six lines for seven packets. The one with length 7 shows just its three bytes, as it does
    // when sent.
    EXPECT_EQ(r.out_log(), log);
}

TEST_F(RouterTest, WithoutAnOutputTheRouterStillMonitors) {
    MidiIoRouter& r = start_router();
    PacketSource engine;
    for (uint8_t i = 0; i < 12; ++i) engine.packets.push_back(MidiPacket::three(0x90, i, 0x40));
    engine.packets.push_back(MidiPacket::one(0xF8));
    EXPECT_TRUE(r.flush_outbound(engine));
    // With no output connected send() reports false, while counting and logging above went on as
    // usual.
    EXPECT_FALSE(r.output_port()->send(engine.packets[0]));
    EXPECT_EQ(r.notes_out(), 12u);
    EXPECT_EQ(r.clock_ticks_out(), 1u);
    ASSERT_EQ(r.out_log().size(), 10u);
    // Of twelve notes the log keeps the last ten, so it begins with note 2. Had the clock pulse
    // been logged as well, it would begin with note 3.
    EXPECT_EQ(r.out_log().front(), MidiPacket::three(0x90, 2, 0x40).describe());
}

TEST_F(RouterTest, SendErrorsAreIgnored) {
    system_->outputs = {{"Synth"}};
    system_->send_fails = true;
    MidiIoRouter& r = start_router();
    EXPECT_FALSE(r.output_port()->send(MidiPacket::three(0x90, 0x3C, 0x64)));
    // A failed send is reported by its result alone; the connection is kept and later packets can
    // be tried on it.
    EXPECT_TRUE(r.output_connected());
}

TEST_F(RouterTest, FlushTakesTheEnginesLockFreeQueue) {
    MidiIoRouter& r = start_router();
    // With a fixed capacity boost keeps the elements inside the queue object, so it is put on the
    // heap instead of the test's stack.
    auto queue = std::make_unique<boost::lockfree::spsc_queue<MidiPacket, boost::lockfree::capacity<2048>>>();
    EXPECT_FALSE(r.flush_outbound(*queue));
    queue->push(MidiPacket::three(0x99, 0x24, 0x7F));
    queue->push(MidiPacket{});
    EXPECT_TRUE(r.flush_outbound(*queue));
    // The empty packet pushed last was taken from the queue without a log line, so the note is
    // still the newest entry.
    EXPECT_EQ(r.out_log().back(), "CH10 NOTE ON  C-3 24 VEL 7F [99 24 7F]");
    EXPECT_TRUE(queue->empty());
}

TEST_F(RouterTest, SimulatedNotesWalkThePhraseAndRepeat) {
    MidiIoRouter& r = start_router();
    const uint8_t phrase[] = {0x3C, 0x3F, 0x41, 0x43, 0x46, 0x48, 0x4B, 0x4F};
    for (int i = 0; i < 20; ++i) {
        const uint8_t note = phrase[i % 8];
        EXPECT_EQ(r.inject_virtual_midi_note(2), ParsedMidiInput(NoteOn{2, note, 0x70})) << i;
        EXPECT_EQ(r.in_log().back(), MidiPacket::three(0x92, note, 0x70).describe());
    }
    // The last step was 19, and 19 mod 8 = 3 picks 0x43. That is 67 = 5 * 12 + 7, so it prints as
    // G-5, and channel 2 prints as CH03.
    EXPECT_EQ(r.in_log().back(), "CH03 NOTE ON  G-5 43 VEL 70 [92 43 70]");
    EXPECT_EQ(r.packets_in(), 20u);
    // The step counts on past the phrase; reduced to the phrase's length it would read 4.
    EXPECT_EQ(r.virtual_note_step(), 20);
}

TEST_F(RouterTest, SimulatedNoteStepWrapsWithoutBreakingThePhrase) {
    MidiIoRouter& r = start_router();
    for (int i = 0; i < 256; ++i) r.inject_virtual_midi_note(0);
    // The step returns to 0 after 256 notes. As 256 is 32 whole phrases of eight, the wrap falls
    // on a phrase start and the next note is the first one, 0x3C. A phrase length that does not
    // divide 256 would jump here.
    EXPECT_EQ(r.virtual_note_step(), 0);
    EXPECT_EQ(r.inject_virtual_midi_note(15), ParsedMidiInput(NoteOn{15, 0x3C, 0x70}));
}

}  // namespace
}  // namespace kilnmoth::testing
