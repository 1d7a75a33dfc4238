// Inbound MIDI decoded into the three events the editing model acts on.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "midi/midi_packet.h"

namespace kilnmoth {

namespace midi_in {
struct NoteOn {  // channel 0..15, note 0..127, velocity 1..127
    uint8_t channel = 0;
    uint8_t note = 0;
    uint8_t velocity = 0;
    bool operator==(const NoteOn&) const = default;
};
struct NoteOff {  // also a note-on with velocity 0
    uint8_t channel = 0;
    uint8_t note = 0;
    bool operator==(const NoteOff&) const = default;
};
struct ControlChange {  // channel 0..15, controller 0..127, value 0..127
    uint8_t channel = 0;
    uint8_t controller = 0;
    uint8_t value = 0;
    bool operator==(const ControlChange&) const = default;
};
}  // namespace midi_in

using ParsedMidiInput = std::variant<midi_in::NoteOn, midi_in::NoteOff, midi_in::ControlChange>;

// Note on/off and control change on every channel; nullopt for packets shorter than two bytes and
// every other status (pitch bend, aftertouch, program change, system bytes, stray data bytes).
std::optional<ParsedMidiInput> decode_midi_packet(const MidiPacket& packet);

}  // namespace kilnmoth
