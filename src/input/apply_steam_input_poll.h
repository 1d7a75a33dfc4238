// Applies one Steam Input action summary to the model with the same rules as keys and buttons.
#pragma once

#include <functional>

#include "steam/steam_input_poll.h"

namespace kilnmoth {

class TrackerModel;

// UI thread. While the splash shows, any action only dismisses it. `after_each_action`, when given,
// runs after each action: the shell carries out there what the action asked of its devices, before
// the next action runs.
void apply_steam_input_poll(TrackerModel& model, const SteamInputPoll& poll,
                            const std::function<void()>& after_each_action = {});

}  // namespace kilnmoth
