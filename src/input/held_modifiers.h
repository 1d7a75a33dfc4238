// The held flags of the SHIFT, EDIT, OPT and PLAY actions, as the input system reports them.
#pragma once

namespace kilnmoth {

struct HeldModifiers {
    bool shift = false;
    bool edit = false;
    bool opt = false;
    bool play = false;
};

}  // namespace kilnmoth
