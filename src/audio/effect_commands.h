// What the sixteen effect commands of phrase steps and table rows do to a track's TrackFxState.
#pragma once

#include <cstdint>

#include "project/project_records.h"
#include "synth/track_fx_state.h"

namespace kilnmoth {

enum class FxCommand : uint8_t {
    Arp,
    Pit,
    Vol,
    Cut,
    Res,
    Pan,
    Ret,
    Hop,
    Sli,
    Vib,
    Amp,
    Lim,
    Cho,
    Dly,
    Rev,
    Kil
};

// Command number of a present slot: the command byte mod 16.
inline FxCommand fx_command_of(uint8_t command_byte) {
    return static_cast<FxCommand>(command_byte & 0x0F);
}

// Applies one command. HOP is left to the caller: in a phrase it requests a hop, in a table it moves
// the table position. SLI, VIB, AMP and LIM are stored and shown but do nothing to playback.
void apply_fx_command(TrackFxState& fx, FxCommand command, uint8_t value);

// Everything off: Transport start and live notes.
void reset_track_fx(TrackFxState& fx);
// The seven overrides off (VOL, CUT, RES, PAN, CHO, DLY, REV): a phrase step with an instrument.
void clear_fx_overrides(TrackFxState& fx);
// Arpeggio, retrigger and kill back to rest: every step of a playing phrase.
void reset_step_fx(TrackFxState& fx);

}  // namespace kilnmoth
