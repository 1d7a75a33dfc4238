/*
 * Checks the two halves of the MIDI input path separately. push_midi_message cuts a raw message
 * down to a packet and puts it in the ring, from which packets are popped in arrival order;
 * decode_midi_packet turns a packet into a note-on, note-off or control change, or into nothing.
 * The ring does no decoding, so it also carries packets that decode to no event.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "midi/midi_inbound_ring.h"
#include "midi/parsed_midi_input.h"

namespace kilnmoth {
namespace {

using midi_in::ControlChange;
using midi_in::NoteOff;
using midi_in::NoteOn;

TEST(MidiInboundDecoding, NotesAndControllersOnEveryChannel) {
    struct Case {
        MidiPacket packet;
        std::optional<ParsedMidiInput> event;
    };
    // The high half of the status byte gives the kind and the low half the channel, counted from
    // 0: 0x9F is a note-on for channel 15. Data bytes lose their top bit, so 0xBC becomes 0x3C and
    // a velocity of 0x80 becomes 0, which turns the note-on into a note-off.
    const Case cases[] = {
        {MidiPacket::three(0x90, 0x3C, 0x64), NoteOn{0, 0x3C, 0x64}},
        {MidiPacket::three(0x9F, 0x7F, 0x01), NoteOn{15, 0x7F, 0x01}},
        {MidiPacket::three(0x90, 0x3C, 0x00), NoteOff{0, 0x3C}},
        {MidiPacket::three(0x90, 0x3C, 0x80), NoteOff{0, 0x3C}},  // velocity is 0 once masked
        {MidiPacket::three(0x85, 0x40, 0x7F), NoteOff{5, 0x40}},
        {MidiPacket::two(0x85, 0x40), NoteOff{5, 0x40}},
        {MidiPacket::three(0xBC, 0x07, 0x65), ControlChange{12, 0x07, 0x65}},
        {MidiPacket::three(0x93, 0xBC, 0xFF), NoteOn{3, 0x3C, 0x7F}},  // data bytes masked to 7 bits
        {MidiPacket::two(0x90, 0x3C), NoteOff{0, 0x3C}},               // missing velocity reads as 0
        {MidiPacket::three(0xE0, 0x00, 0x40), std::nullopt},           // pitch bend
        {MidiPacket::three(0xA0, 0x3C, 0x40), std::nullopt},           // aftertouch
        {MidiPacket::two(0xC0, 0x05), std::nullopt},                   // program change
        {MidiPacket::two(0xD0, 0x05), std::nullopt},
        {MidiPacket::three(0xF0, 0x7E, 0x00), std::nullopt},
        {MidiPacket::three(0x3C, 0x40, 0x00), std::nullopt},  // no status byte
        {MidiPacket::one(0xF8), std::nullopt},
        {MidiPacket::one(0x90), std::nullopt},  // a lone status byte is too short
        {MidiPacket{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_midi_packet(c.packet), c.event) << c.packet.describe();
    }
}

TEST(MidiInboundRing, CallbackKeepsTheFirstThreeBytesAndDropsActiveSensingAndEmptyMessages) {
    auto ring = std::make_unique<MidiInboundRing>();
    const std::vector<uint8_t> sysex = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    const std::vector<uint8_t> sensing = {0xFE};
    const std::vector<uint8_t> empty;
    const std::vector<uint8_t> program = {0xC3, 0x11};

    EXPECT_TRUE(push_midi_message(*ring, sysex));
    // False means that nothing was stored, which is why only two packets come out below.
    EXPECT_FALSE(push_midi_message(*ring, sensing));
    EXPECT_FALSE(push_midi_message(*ring, empty));
    EXPECT_TRUE(push_midi_message(*ring, program));

    MidiPacket p;
    ASSERT_TRUE(ring->pop(p));
    EXPECT_EQ(p, MidiPacket::three(0xF0, 0x7E, 0x7F));
    ASSERT_TRUE(ring->pop(p));
    EXPECT_EQ(p, MidiPacket::two(0xC3, 0x11));
    EXPECT_FALSE(ring->pop(p));
}

TEST(MidiInboundRing, FullRingDropsTheNewestPacket) {
    auto ring = std::make_unique<MidiInboundRing>();
    for (std::size_t i = 0; i < MIDI_IN_RING_CAPACITY; ++i) {
        // Wraps at 128 so that the note stays a valid data byte however large the ring is.
        const uint8_t note = static_cast<uint8_t>(i & 0x7F);
        const std::vector<uint8_t> msg = {0x90, note, 0x40};
        // The ring must hold its full stated capacity; keeping one slot free would fail on the
        // last push.
        ASSERT_TRUE(push_midi_message(*ring, msg)) << i;
    }
    // A different status from the 0x90 packets, so if it had replaced an older one, the status
    // check in the loop below would catch it.
    const std::vector<uint8_t> overflow = {0xB0, 0x01, 0x02};
    EXPECT_FALSE(push_midi_message(*ring, overflow));

    std::size_t popped = 0;
    MidiPacket p;
    while (ring->pop(p)) {
        EXPECT_EQ(p.status, 0x90);
        ++popped;
    }
    EXPECT_EQ(popped, MIDI_IN_RING_CAPACITY);
}

}  // namespace
}  // namespace kilnmoth
