#include "midi/parsed_midi_input.h"

namespace kilnmoth {

std::optional<ParsedMidiInput> decode_midi_packet(const MidiPacket& packet) {
    if (packet.count < 2) return std::nullopt;
    const uint8_t channel = packet.status & 0x0F;
    const uint8_t data1 = packet.data1 & 0x7F;
    const uint8_t data2 = packet.data2 & 0x7F;
    switch (packet.status & 0xF0) {
        case 0x90:
            if (data2 != 0) return midi_in::NoteOn{channel, data1, data2};
            return midi_in::NoteOff{channel, data1};  // running-status keyboards send note-off this way
        case 0x80:
            return midi_in::NoteOff{channel, data1};
        case 0xB0:
            return midi_in::ControlChange{channel, data1, data2};
        default:
            return std::nullopt;
    }
}

}  // namespace kilnmoth
