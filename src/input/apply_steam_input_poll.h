// Applies one Steam Input action summary to the model with the same rules as keys and buttons.
// The held flags are not touched here: the SteamInputManager's poll writes them.
#pragma once

#include "steam/steam_input_poll.h"

namespace kilnmoth {

class TrackerModel;

// UI thread. While the splash shows, any action only dismisses it.
void apply_steam_input_poll(TrackerModel& model, const SteamInputPoll& poll);

}  // namespace kilnmoth
