// The Mapping screen's rows, built from the input system's key, Ctrl-shortcut and button tables and
// the controller profile's control names: a key moved to another action moves on the screen too.
#pragma once

#include <string>
#include <vector>

#include "input/input_bindings.h"
#include "ui/mapping_screen.h"
#include "ui/param_list.h"

namespace kilnmoth {

// "[Z/ENTER]": the keys bound to the role, each named once.
std::string keys_for(KeyRole role);
// "[CTRL+Y/CTRL+SHIFT+Z]": the Ctrl chords that run the action.
std::string ctrl_keys_for(CtrlAction action);

// One row per action, MAPPING_ROW_MAX + 1 of them. `desktop`: the computer keyboard with an SDL
// gamepad beside it; otherwise a Steam Input controller named by the profile, with the keyboard
// for the actions it has no control for.
std::vector<ParamListRow> mapping_rows(const ControllerProfile& profile, bool desktop);

}  // namespace kilnmoth
