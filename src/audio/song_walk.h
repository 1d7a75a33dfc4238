// Playing a song through once without sound: a silent twin of the engine's sequencer walks the
// song from row 0 frame by frame, reporting every step it plays, until every track that plays has
// gone back up its song column. The whole-song export takes its length and its MIDI notes from here.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "audio/sequencer.h"

namespace kilnmoth {

struct SongEnd {
    uint64_t frames = 0;     // frames from the start until the step that would begin the second pass
    uint64_t ticks = 0;      // sequencer ticks in those frames (the end's position in the MIDI file)
    bool limited = false;    // the song had not ended when max_frames ran out
    bool cancelled = false;  // `cancel` was set before the end was found
};

// How often the walk looks at its cancel flag: a 60-minute walk takes seconds, a cancel must not.
inline constexpr uint64_t SONG_WALK_CANCEL_CHECK_FRAMES = 4096;

// True when every track whose song column holds a chain has looped back at least once (or stopped).
// A song without any chain has nothing to play and counts as ended.
bool song_played_through(const Sequencer& sequencer);

// Any thread (it owns everything it touches). Starts a silent sequencer at song row 0 with the
// given records and tempo, and runs it until song_played_through or max_frames, or until `cancel`
// is set (seen within SONG_WALK_CANCEL_CHECK_FRAMES frames). on_step sees the sequencer at the first
// step and after every later step that starts before the end (its tick_count is the step's start in
// sequencer ticks).
SongEnd walk_song_once(const EngineProject& project, const cmd::SetTempo& tempo, uint64_t max_frames,
                       const std::atomic<bool>& cancel, const std::function<void(const Sequencer&)>& on_step);

}  // namespace kilnmoth
