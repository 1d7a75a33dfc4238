// The notes of the song's first blocks as a Standard MIDI File ("song.mid"): format 1, 96 ticks per
// quarter note, a conductor track, then one track per tracker track on the MIDI channel of the same
// number. Only the first row of each chain is written: the file is a sketch of the notes for another
// program, not a render of every effect.
#pragma once

#include <cstdint>
#include <vector>

#include "persistence/standard_midi_file.h"
#include "project/project_records.h"

namespace kilnmoth {

inline constexpr uint16_t SONG_MIDI_TICKS_PER_QUARTER = 96;
inline constexpr uint32_t SONG_MIDI_TICKS_PER_STEP = 24;  // a sixteenth note, whatever the groove
inline constexpr uint8_t SONG_MIDI_DEFAULT_VELOCITY = 100;
inline constexpr uint8_t MIDI_CONTROLLER_PAN = 10;

// Microseconds per quarter note: round(60000000 / tempo) with tempos below 30 BPM (or not a number)
// counted as 30, limited to 1..0xFFFFFF.
uint32_t song_midi_tempo(float bpm);

// The whole file for song rows 0..blocks-1 (blocks already limited).
std::vector<uint8_t> song_midi_file_bytes(const ProjectData& project, int blocks);

// The conductor track: tempo, 4/4, end of track.
SmfTrack song_midi_conductor_track(float bpm);

// A note track's opening: program change (instrument t's param_b) and pan (mixer channel t's pan).
void begin_song_midi_note_track(SmfTrack& out, const ProjectData& project, int track);

// One track's notes in playing order: a note sounds until the next note or off marker of its track.
// Events are written at the current position; wait() moves the position on.
class SongMidiNoteWriter {
  public:
    SongMidiNoteWriter(SmfTrack& track, uint8_t channel) : track_(track), channel_(channel) {}

    // A step played with its chain row's transpose: the key also adds the step instrument's transpose.
    void play_step(const ProjectData& p, const PhraseStep& s, int8_t chain_transpose);
    void wait(uint32_t ticks) { pending_ += ticks; }
    // The closing note-off and the end of track, both at the current position.
    void finish();

  private:
    uint32_t take_delta();

    SmfTrack& track_;
    uint8_t channel_;
    uint32_t pending_ = 0;  // ticks since the last event written
    static constexpr int NONE_SOUNDING = -1;
    int sounding_ = NONE_SOUNDING;  // key of the note that is playing
};

}  // namespace kilnmoth
