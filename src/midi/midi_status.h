// MIDI status bytes. A channel message's status holds its kind in the high nibble and its channel
// (0..15) in the low nibble; the system messages, F0 and up, belong to no channel.
#pragma once

#include <cstdint>

namespace kilnmoth {

inline constexpr uint8_t MIDI_KIND_MASK = 0xF0;
inline constexpr uint8_t MIDI_CHANNEL_MASK = 0x0F;

// Channel message kinds.
inline constexpr uint8_t MIDI_NOTE_OFF = 0x80;
inline constexpr uint8_t MIDI_NOTE_ON = 0x90;  // velocity 0 means note off
inline constexpr uint8_t MIDI_CONTROL_CHANGE = 0xB0;
inline constexpr uint8_t MIDI_PROGRAM_CHANGE = 0xC0;

// System messages.
inline constexpr uint8_t MIDI_FIRST_SYSTEM_STATUS = 0xF0;
inline constexpr uint8_t MIDI_SONG_POSITION = 0xF2;  // two data bytes: sixteenth notes, low 7 bits first
inline constexpr uint8_t MIDI_TIMING_CLOCK = 0xF8;   // 24 pulses a quarter note
inline constexpr uint8_t MIDI_START = 0xFA;
inline constexpr uint8_t MIDI_CONTINUE = 0xFB;
inline constexpr uint8_t MIDI_STOP = 0xFC;
inline constexpr uint8_t MIDI_ACTIVE_SENSING = 0xFE;

// The status of a `kind` message on `channel`; channels above 15 wrap.
constexpr uint8_t midi_channel_status(uint8_t kind, uint8_t channel) {
    return static_cast<uint8_t>(kind | (channel & MIDI_CHANNEL_MASK));
}
constexpr uint8_t midi_status_kind(uint8_t status) {
    return status & MIDI_KIND_MASK;
}
constexpr uint8_t midi_status_channel(uint8_t status) {
    return status & MIDI_CHANNEL_MASK;
}
constexpr bool is_midi_system_status(uint8_t status) {
    return status >= MIDI_FIRST_SYSTEM_STATUS;
}

}  // namespace kilnmoth
