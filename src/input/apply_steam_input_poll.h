// Applies one Steam Input action summary to the model with the same rules as keys and buttons.
// The held flags are not touched here: the SteamInputManager's poll writes them.
#pragma once

#include "steam/steam_input_poll.h"

namespace kilnmoth {

class TrackerModel;

// True when the summary holds any action (a flag or a direction; preview_mode alone is none).
bool steam_poll_has_action(const SteamInputPoll& poll);

// UI thread. While the splash shows, any action only dismisses it.
void apply_steam_input_poll(TrackerModel& model, const SteamInputPoll& poll);

}  // namespace kilnmoth
