/*
 * Maps a raw packet to a typed event by its status kind, ignoring what the editing model has no
 * event for.
 */
#include "midi/parsed_midi_input.h"

#include "midi/midi_status.h"

namespace kilnmoth {

std::optional<ParsedMidiInput> decode_midi_packet(const MidiPacket& packet) {
    if (packet.count < 2) return std::nullopt;
    const uint8_t channel = midi_status_channel(packet.status);
    // Masking to 7 bits comes before the velocity test below, so a data byte of 0x80 counts as 0
    // and yields a NoteOff.
    const uint8_t data1 = packet.data1 & 0x7F;
    const uint8_t data2 = packet.data2 & 0x7F;
    switch (midi_status_kind(packet.status)) {
        case MIDI_NOTE_ON:
            if (data2 != 0) return midi_in::NoteOn{channel, data1, data2};
            return midi_in::NoteOff{channel, data1};  // running-status keyboards send note-off this way
        case MIDI_NOTE_OFF:
            return midi_in::NoteOff{channel, data1};
        case MIDI_CONTROL_CHANGE:
            return midi_in::ControlChange{channel, data1, data2};
        default:
            return std::nullopt;
    }
}

}  // namespace kilnmoth
