// Recording played notes on time: which step of the live track a note played from MIDI input belongs
// to. The engine knows where each step began on its own frame count and where the note was played
// (its arrival, mapped to a frame), so the step is the playing one's or the next one's, whichever
// begins nearer to the note, whatever the screen showed when the UI read it.
#pragma once

#include <cstdint>

#include "project/project_records.h"

namespace kilnmoth {

// A step of a track as the engine walks it: the phrase it plays (none: the track plays no phrase) and
// the step within it, with the engine frame it begins at.
struct TimedStep {
    OptByte phrase;
    uint8_t step = 0;
    uint64_t start_frame = 0;
    bool operator==(const TimedStep&) const = default;
};

// A note the engine played from MIDI input while the song ran, and the step it goes on.
struct RecordedInputNote {
    uint8_t note = 0;
    uint8_t velocity = 0;  // as played, 1..127
    OptByte phrase;
    uint8_t step = 0;
    bool operator==(const RecordedInputNote&) const = default;
};

// The step nearest to a note played at `note_frame` (fractional: the arrival mapped to the engine's
// clock) while `playing` plays and `next` follows: a note less than half a step after `playing`
// began goes on it, one later on `next`. A note before `playing` began goes on `playing`.
inline const TimedStep& nearest_step(const TimedStep& playing, const TimedStep& next, double note_frame) {
    const double begun = static_cast<double>(playing.start_frame);
    const double length = static_cast<double>(next.start_frame) - begun;
    return note_frame - begun < length / 2.0 ? playing : next;
}

}  // namespace kilnmoth
