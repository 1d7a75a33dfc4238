// What the engine core asks of a track's sound source. Every call is made on the audio thread and
// never allocates, locks or makes a system call.
#pragma once

#include "project/project_records.h"

namespace kilnmoth {

class InstrumentEngine {
  public:
    virtual ~InstrumentEngine() = default;

    // Fills `frames` interleaved left/right frames (2 x frames floats).
    virtual void render_stereo(float* interleaved, int frames) = 0;
    virtual void apply_instrument_params(const InstrumentSlot& slot) = 0;
    // note: semitone number (clamped to 0..127), velocity: 0..1.5
    virtual void note_on(float note, float velocity) = 0;
    virtual void note_off() = 0;
};

}  // namespace kilnmoth
