/*
 * Builds a MIDI sketch of the song's first rows entirely in memory. song_midi_file_bytes makes the
 * conductor track, then one note track per tracker track, and joins them in that order. A note
 * track starts with its program and pan at tick 0, sends its steps through a SongMidiNoteWriter
 * and must end with finish(). The writer keeps at most one note sounding, and the time waited is
 * spent on the next event it writes.
 */
#include "persistence/song_midi_export.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "persistence/standard_midi_file.h"

namespace kilnmoth {

namespace {

constexpr float MIN_EXPORT_BPM = 30.0f;
constexpr double MICROSECONDS_PER_MINUTE = 60000000.0;

// 4/4, a metronome click every quarter (24 MIDI clocks), eight 32nd notes per quarter.
constexpr uint8_t BEATS_PER_BAR = 4;
constexpr uint8_t QUARTER_NOTE_POWER = 2;
constexpr uint8_t CLOCKS_PER_CLICK = 24;
constexpr uint8_t THIRTY_SECONDS_PER_QUARTER = 8;

// The phrase a song cell plays in the file: the one on its chain's first row, if any.
struct CellPhrase {
    const Phrase* phrase = nullptr;
    int8_t chain_transpose = 0;
};

// An empty cell, an empty first chain row or an index past the end of the records gives a null
// phrase, which note_track turns into silence.
CellPhrase phrase_of_cell(const ProjectData& p, int row, int track) {
    const OptByte& chain = p.song_chains[static_cast<size_t>(row)][static_cast<size_t>(track)];
    if (!chain || static_cast<size_t>(*chain) >= p.chains.size()) return {};
    const ChainRow& first = p.chains[*chain][0];
    if (!first.phrase || static_cast<size_t>(*first.phrase) >= p.phrases.size()) return {};
    return {&p.phrases[*first.phrase], first.transpose};
}

int instrument_transpose(const ProjectData& p, const OptByte& instrument) {
    if (!instrument || static_cast<size_t>(*instrument) >= p.instruments.size()) return 0;
    return p.instruments[*instrument].transpose;
}

// A note-on with velocity 0 means note-off in MIDI, so a stored 0 becomes 1; 200 becomes 127.
uint8_t note_velocity(const OptByte& velocity) {
    if (!velocity) return SONG_MIDI_DEFAULT_VELOCITY;
    return static_cast<uint8_t>(std::clamp<int>(*velocity, 1, 127));
}

// The Part of the song a block export covers: each song row's first chain row, 24 ticks a step.
SmfTrack note_track(const ProjectData& p, int track, int blocks) {
    SmfTrack t;
    begin_song_midi_note_track(t, p, track);
    SongMidiNoteWriter writer(t, static_cast<uint8_t>(track));
    for (int row = 0; row < blocks; ++row) {
        const CellPhrase cell = phrase_of_cell(p, row, track);
        if (cell.phrase == nullptr) {
            // An empty block must still take its time, or the later notes of this track would come
            // too early. A note already sounding rings on through it.
            writer.wait(ROWS_PER_BLOCK * SONG_MIDI_TICKS_PER_STEP);
            continue;
        }
        for (const PhraseStep& s : *cell.phrase) {
            writer.play_step(p, s, cell.chain_transpose);
            writer.wait(SONG_MIDI_TICKS_PER_STEP);
        }
    }
    writer.finish();
    return t;
}

}  // namespace

SmfTrack song_midi_conductor_track(float bpm) {
    SmfTrack t;
    t.tempo(0, song_midi_tempo(bpm));
    t.time_signature(0, BEATS_PER_BAR, QUARTER_NOTE_POWER, CLOCKS_PER_CLICK, THIRTY_SECONDS_PER_QUARTER);
    t.end_of_track(0);
    return t;
}

void begin_song_midi_note_track(SmfTrack& out, const ProjectData& p, int track) {
    const auto channel = static_cast<uint8_t>(track);
    const auto ti = static_cast<size_t>(track);
    // The program comes from the instrument with the track's own number, not from those its steps
    // name. The mask keeps seven bits: 0x85 gives 5.
    const uint8_t program = ti < p.instruments.size() ? (p.instruments[ti].param_b & 0x7F) : 0;
    out.program_change(0, channel, program);
    out.control_change(0, channel, MIDI_CONTROLLER_PAN, static_cast<uint8_t>(p.mixer[ti].pan >> 1));
}

void SongMidiNoteWriter::play_step(const ProjectData& p, const PhraseStep& s, int8_t chain_transpose) {
    if (!s.note) return;
    // The old note ends before the off-marker test, so a marker silences the track and starts
    // nothing. After a wait of 48 ticks the note-off takes all 48 and the new note-on gets delta
    // 0.
    if (sounding_ >= 0) {
        track_.note_off(take_delta(), channel_, static_cast<uint8_t>(sounding_));
        sounding_ = NONE_SOUNDING;
    }
    if (*s.note >= 0x80) return;  // an off marker
    const int key = chain_transpose + *s.note + instrument_transpose(p, s.instrument);
    // Transposes can leave the key range: 120 + 12 is written as 127. The limited key is the one
    // remembered, so the later note-off matches it.
    const auto k = static_cast<uint8_t>(std::clamp(key, 0, 127));
    track_.note_on(take_delta(), channel_, k, note_velocity(s.velocity));
    sounding_ = k;
}

void SongMidiNoteWriter::finish() {
    if (sounding_ >= 0) track_.note_off(take_delta(), channel_, static_cast<uint8_t>(sounding_));
    sounding_ = NONE_SOUNDING;
    track_.end_of_track(take_delta());
}

uint32_t SongMidiNoteWriter::take_delta() {
    return std::exchange(pending_, 0u);
}

uint32_t song_midi_tempo(float bpm) {
    // The comparison is false for NaN, which therefore also becomes 30. A tempo of 120 gives
    // 500000.
    const double tempo = bpm > MIN_EXPORT_BPM ? static_cast<double>(bpm) : MIN_EXPORT_BPM;
    const double us = std::round(MICROSECONDS_PER_MINUTE / tempo);  // +inf BPM gives 0, raised to 1
    return static_cast<uint32_t>(std::clamp(us, 1.0, static_cast<double>(MAX_TEMPO_MICROSECONDS)));
}

std::vector<uint8_t> song_midi_file_bytes(const ProjectData& project, int blocks) {
    const int rows = std::clamp(blocks, 0, SONG_ROWS);
    std::vector<SmfTrack> tracks;
    tracks.reserve(1 + NUM_TRACKS);
    tracks.push_back(song_midi_conductor_track(project.bpm));
    for (int t = 0; t < NUM_TRACKS; ++t) tracks.push_back(note_track(project, t, rows));
    return standard_midi_file_bytes(SONG_MIDI_TICKS_PER_QUARTER, tracks);
}

}  // namespace kilnmoth
