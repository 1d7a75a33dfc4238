// The Mapping screen's rows, built from the user's key table, the gamepad button table and the
// controller profile's control names: a key moved to another action moves on the screen too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "input/input_bindings.h"
#include "input/key_table.h"
#include "ui/mapping_screen.h"
#include "ui/param_list.h"

namespace kilnmoth {

// The value of an action's row while it waits for its new key: short enough to be read whole in the
// narrowest window (the status line says which modifiers may be held).
inline constexpr std::string_view WAITING_FOR_KEY_TEXT = ">> PRESS THE NEW KEY  |  ESC: CANCEL <<";

// One row per action, MAPPING_ROW_MAX + 1 of them (see key_actions.h for their order). `desktop`:
// the computer keyboard with an SDL gamepad beside it; otherwise a Steam Input controller named by
// the profile, with the keyboard's keys beside its controls. `waiting`: the action whose row waits
// for its new key.
std::vector<ParamListRow> mapping_rows(const ControllerProfile& profile, bool desktop, const KeyTable& keys,
                                       std::optional<KeyAction> waiting = std::nullopt);

}  // namespace kilnmoth
