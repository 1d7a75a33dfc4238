#include <gtest/gtest.h>

#include "midi/midi_packet.h"

namespace kilnmoth {
namespace {

TEST(MidiPacketDescribe, EveryTextForm) {
    struct Case {
        MidiPacket packet;
        const char* text;
    };
    const Case cases[] = {
        {MidiPacket{}, "EMPTY"},
        {MidiPacket{0xF8, 0, 0, 0}, "EMPTY"},  // the count decides, not the bytes
        {MidiPacket::one(0xF8), "RT CLOCK TICK (F8)"},
        {MidiPacket::one(0xFA), "RT CLOCK START (FA)"},
        {MidiPacket::one(0xFB), "RT CLOCK CONT (FB)"},
        {MidiPacket::one(0xFC), "RT CLOCK STOP (FC)"},
        {MidiPacket::three(0x90, 0x3C, 0x64), "CH01 NOTE ON  C-5 3C VEL 64 [90 3C 64]"},
        {MidiPacket::three(0x9F, 0x0D, 0x7F), "CH16 NOTE ON  C#1 0D VEL 7F [9F 0D 7F]"},
        {MidiPacket::three(0x90, 0x3C, 0x00), "CH01 NOTE OFF C-5 3C [90 3C 00]"},
        {MidiPacket::three(0x8A, 0x45, 0x40), "CH11 NOTE OFF A-5 45 [8A 45 40]"},
        {MidiPacket::three(0xB2, 0x4A, 0x10), "CH03 CC #4A   VAL 10 [B2 4A 10]"},
        {MidiPacket::two(0xC9, 0x05), "CH10 PROG CHG 05 [C9 05]"},
        {MidiPacket::three(0xE0, 0x00, 0x40), "MIDI [E0 00 40]"},
        {MidiPacket::three(0xA1, 0x3C, 0x20), "MIDI [A1 3C 20]"},
        {MidiPacket::two(0xD3, 0x30), "MIDI [D3 30 00]"},
        {MidiPacket::one(0xFE), "MIDI [FE 00 00]"},
        {MidiPacket::two(0x3C, 0x40), "MIDI [3C 40 00]"},  // data bytes without a status
        // Bytes are shown as stored: a data byte with the top bit set reads as a note-off label.
        {MidiPacket::three(0x90, 0xBC, 0xFF), "CH01 NOTE ON  OFF(BC) VEL FF [90 BC FF]"},
        {MidiPacket::one(0x95), "CH06 NOTE OFF C-0 00 [95 00 00]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.packet.describe(), c.text) << c.text;
    }
}

}  // namespace
}  // namespace kilnmoth
