// The held state of the abstract controls. Keys and gamepad buttons set a flag on press and clear it
// on release; while a Steam controller is connected every Steam poll overwrites all eight.
#pragma once

namespace kilnmoth {

struct HeldControlFlags {
    bool shift_held = false;
    bool edit_held = false;
    bool opt_held = false;
    bool play_held = false;
    bool up_held = false;
    bool down_held = false;
    bool left_held = false;
    bool right_held = false;
    bool operator==(const HeldControlFlags&) const = default;
};

// One of the flags above, as a key or button table names the flag its control holds.
using HeldFlag = bool HeldControlFlags::*;

}  // namespace kilnmoth
