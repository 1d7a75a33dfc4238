// A small Standard MIDI File writer: track chunks built event by event, then the whole file as
// bytes. Every event is written with its full status byte (no running status), so each track reads
// on its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kilnmoth {

inline constexpr uint32_t MAX_VARIABLE_LENGTH = 0x0FFFFFFF;   // four bytes of seven bits
inline constexpr uint32_t MAX_TEMPO_MICROSECONDS = 0xFFFFFF;  // the tempo event holds three bytes

// Appends a delta time or length as a MIDI variable-length quantity; values above 0x0FFFFFFF are
// written as 0x0FFFFFFF.
void append_variable_length(std::vector<uint8_t>& out, uint32_t value);

// One "MTrk" chunk's events. Deltas are ticks since the previous event of the same track.
class SmfTrack {
  public:
    void note_on(uint32_t delta, uint8_t channel, uint8_t key, uint8_t velocity);
    void note_off(uint32_t delta, uint8_t channel, uint8_t key);  // 8n with release velocity 0
    void program_change(uint32_t delta, uint8_t channel, uint8_t program);
    void control_change(uint32_t delta, uint8_t channel, uint8_t controller, uint8_t value);
    void tempo(uint32_t delta, uint32_t microseconds_per_quarter);  // limited to 1..0xFFFFFF
    // FF 58: numerator, denominator as a power of two, MIDI clocks per click, 32nds per quarter.
    void time_signature(uint32_t delta, uint8_t numerator, uint8_t denominator_power,
                        uint8_t clocks_per_click, uint8_t thirty_seconds_per_quarter);
    void end_of_track(uint32_t delta);

    const std::vector<uint8_t>& event_bytes() const { return bytes_; }
    void clear_event_bytes() { bytes_.clear(); }  // after they were written elsewhere; deltas go on

  private:
    void channel_message(uint32_t delta, uint8_t status, std::span<const uint8_t> data);
    void meta_event(uint32_t delta, uint8_t type, std::span<const uint8_t> data);

    std::vector<uint8_t> bytes_;
};

// "MThd": length 6, format 1, the track count and the ticks per quarter note (top bit clear).
std::vector<uint8_t> standard_midi_file_header(uint16_t ticks_per_quarter, uint16_t track_count);
// "MTrk" and the length of the events that follow it.
std::vector<uint8_t> track_chunk_header(uint32_t event_byte_count);

// A format 1 file: "MThd" (length 6, format 1, track count, ticks per quarter note), then one "MTrk"
// chunk per track in order. Channels, keys and data bytes are masked to their valid ranges.
std::vector<uint8_t> standard_midi_file_bytes(uint16_t ticks_per_quarter, std::span<const SmfTrack> tracks);

}  // namespace kilnmoth
