// One MIDI message of up to three bytes; a count of 0 marks an empty packet.
#pragma once

#include <cstdint>
#include <string>

#include "midi/midi_status.h"

namespace kilnmoth {

struct MidiPacket {
    uint8_t status = 0;
    uint8_t data1 = 0;  // bytes beyond `count` are 0
    uint8_t data2 = 0;
    uint8_t count = 0;  // 0..3

    static constexpr MidiPacket one(uint8_t s) { return {s, 0, 0, 1}; }
    static constexpr MidiPacket two(uint8_t s, uint8_t d1) { return {s, d1, 0, 2}; }
    static constexpr MidiPacket three(uint8_t s, uint8_t d1, uint8_t d2) { return {s, d1, d2, 3}; }
    bool empty() const { return count == 0; }
    bool is_sounding_note_on() const {  // a note-on with a velocity above 0
        return midi_status_kind(status) == MIDI_NOTE_ON && data2 != 0;
    }
    bool operator==(const MidiPacket&) const = default;

    std::string describe() const;  // one line for the MIDI monitor logs
};

}  // namespace kilnmoth
