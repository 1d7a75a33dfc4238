// Applies one Steam Input action summary to the model with the same rules as keys and buttons, and
// turns the controls a poll found held into the input system's held flags.
#pragma once

#include "input/held_control_flags.h"
#include "steam/steam_input_poll.h"

namespace kilnmoth {

class TrackerModel;

// UI thread. While the splash shows, any action only dismisses it.
void apply_steam_input_poll(TrackerModel& model, const SteamInputPoll& poll);

// The held flags a connected Steam controller sets: all eight, whatever keys and buttons held.
HeldControlFlags held_flags_of(const SteamHeldControls& controls);

}  // namespace kilnmoth
