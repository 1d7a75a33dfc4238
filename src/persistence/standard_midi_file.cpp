/*
 * Encodes MIDI events and chunks as the bytes of a Standard MIDI File. Channel events pass through
 * channel_message and meta events through meta_event, both of which append a delta, the type bytes
 * and the data to the track's one buffer. standard_midi_file_bytes then sets a length header
 * before each buffer. No end marker is added at that point, so each track needs its end_of_track
 * call beforehand, as its last event.
 */
#include "persistence/standard_midi_file.h"

#include <algorithm>
#include <array>

#include "midi/midi_status.h"

namespace kilnmoth {

namespace {

constexpr uint8_t META = 0xFF;  // in a file, FF opens a meta event
constexpr uint8_t META_TEMPO = 0x51;
constexpr uint8_t META_TIME_SIGNATURE = 0x58;
constexpr uint8_t META_END_OF_TRACK = 0x2F;
constexpr uint16_t FORMAT_SIMULTANEOUS_TRACKS = 1;

// A set top bit marks a status byte, so a data byte must never carry one: 0x90 becomes 0x10.
constexpr uint8_t data7(uint8_t v) {
    return v & 0x7F;
}

// MIDI files store numbers high byte first: 0x1234 is written as 12 34.
void append_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void append_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
// The array size of 5 admits just four letters and their terminator, which isn't written.
void append_tag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

// Splits the value into groups of seven bits, lowest first, then writes them in reverse. For 200
// the groups are 0x48 and 0x01, written as 81 48.
void append_variable_length(std::vector<uint8_t>& out, uint32_t value) {
    // The limit keeps the value within four groups; a larger one would need a fifth and run past
    // the array.
    value = std::min(value, MAX_VARIABLE_LENGTH);
    std::array<uint8_t, 4> groups{};
    int n = 0;
    // The body runs before the test, so 0 still yields its one required byte, 00.
    do {
        groups[static_cast<size_t>(n++)] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    // Most significant group first; every byte but the last has its top bit set.
    for (int i = n - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(groups[static_cast<size_t>(i)] | (i > 0 ? 0x80 : 0x00)));
}

void SmfTrack::channel_message(uint32_t delta, uint8_t status, std::span<const uint8_t> data) {
    append_variable_length(bytes_, delta);
    bytes_.push_back(status);
    for (uint8_t d : data) bytes_.push_back(data7(d));
}

// The data is preceded by its own length and isn't masked, as meta data may use all eight bits. A
// tempo of 500000 is 07 A1 20, and masking would spoil the A1.
void SmfTrack::meta_event(uint32_t delta, uint8_t type, std::span<const uint8_t> data) {
    append_variable_length(bytes_, delta);
    bytes_.push_back(META);
    bytes_.push_back(type);
    append_variable_length(bytes_, static_cast<uint32_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void SmfTrack::note_on(uint32_t delta, uint8_t channel, uint8_t key, uint8_t velocity) {
    const std::array<uint8_t, 2> data{key, velocity};
    channel_message(delta, midi_channel_status(MIDI_NOTE_ON, channel), data);
}

void SmfTrack::note_off(uint32_t delta, uint8_t channel, uint8_t key) {
    const std::array<uint8_t, 2> data{key, 0};
    channel_message(delta, midi_channel_status(MIDI_NOTE_OFF, channel), data);
}

void SmfTrack::program_change(uint32_t delta, uint8_t channel, uint8_t program) {
    const std::array<uint8_t, 1> data{program};
    channel_message(delta, midi_channel_status(MIDI_PROGRAM_CHANGE, channel), data);
}

void SmfTrack::control_change(uint32_t delta, uint8_t channel, uint8_t controller, uint8_t value) {
    const std::array<uint8_t, 2> data{controller, value};
    channel_message(delta, midi_channel_status(MIDI_CONTROL_CHANGE, channel), data);
}

void SmfTrack::tempo(uint32_t delta, uint32_t microseconds_per_quarter) {
    // The limit makes the value fit the three bytes below and keeps 0, which would be no tempo at
    // all, out of the file.
    const uint32_t us = std::clamp<uint32_t>(microseconds_per_quarter, 1, MAX_TEMPO_MICROSECONDS);
    const std::array<uint8_t, 3> data{static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8),
                                      static_cast<uint8_t>(us)};
    meta_event(delta, META_TEMPO, data);
}

void SmfTrack::time_signature(uint32_t delta, uint8_t numerator, uint8_t denominator_power,
                              uint8_t clocks_per_click, uint8_t thirty_seconds_per_quarter) {
    const std::array<uint8_t, 4> data{numerator, denominator_power, clocks_per_click,
                                      thirty_seconds_per_quarter};
    meta_event(delta, META_TIME_SIGNATURE, data);
}

// The empty data still gets a length byte, so the event is the delta followed by FF 2F 00.
void SmfTrack::end_of_track(uint32_t delta) {
    meta_event(delta, META_END_OF_TRACK, {});
}

std::vector<uint8_t> standard_midi_file_header(uint16_t ticks_per_quarter, uint16_t track_count) {
    std::vector<uint8_t> out;
    append_tag(out, "MThd");
    // The byte count of the three 16-bit fields that follow; it doesn't include the tag or itself.
    append_u32(out, 6);
    append_u16(out, FORMAT_SIMULTANEOUS_TRACKS);
    append_u16(out, track_count);
    append_u16(out, static_cast<uint16_t>(ticks_per_quarter & 0x7FFF));  // top bit clear: ticks, not SMPTE
    return out;
}

// The length covers the events alone, without these eight bytes, so it must be final before the
// header is written.
std::vector<uint8_t> track_chunk_header(uint32_t event_byte_count) {
    std::vector<uint8_t> out;
    append_tag(out, "MTrk");
    append_u32(out, event_byte_count);
    return out;
}

std::vector<uint8_t> standard_midi_file_bytes(uint16_t ticks_per_quarter, std::span<const SmfTrack> tracks) {
    std::vector<uint8_t> out = standard_midi_file_header(
        ticks_per_quarter, static_cast<uint16_t>(std::min<std::size_t>(tracks.size(), UINT16_MAX)));
    for (const SmfTrack& t : tracks) {
        const std::vector<uint8_t> chunk = track_chunk_header(static_cast<uint32_t>(t.event_bytes().size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
        out.insert(out.end(), t.event_bytes().begin(), t.event_bytes().end());
    }
    return out;
}

}  // namespace kilnmoth
