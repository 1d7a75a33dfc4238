// The notes of the song's first blocks as a Standard MIDI File ("song.mid"): format 1, 96 ticks per
// quarter note, a conductor track, then one track per tracker track on the MIDI channel of the same
// number. Only the first row of each chain is written: the file is a sketch of the notes for another
// program, not a render of every effect.
#pragma once

#include <cstdint>
#include <vector>

#include "project/project_records.h"

namespace kilnmoth {

inline constexpr uint16_t SONG_MIDI_TICKS_PER_QUARTER = 96;
inline constexpr uint32_t SONG_MIDI_TICKS_PER_STEP = 24;  // a sixteenth note, whatever the groove
inline constexpr uint8_t SONG_MIDI_DEFAULT_VELOCITY = 100;
inline constexpr uint8_t MIDI_CONTROLLER_PAN = 10;

// Microseconds per quarter note: round(60000000 / tempo) with tempos below 30 BPM (or not a number)
// counted as 30, limited to 1..0xFFFFFF.
uint32_t song_midi_tempo(float bpm);

// The whole file for song rows 0..blocks-1 (blocks already limited to 1..8).
std::vector<uint8_t> song_midi_file_bytes(const ProjectData& project, int blocks);

}  // namespace kilnmoth
