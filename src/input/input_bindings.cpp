/*
 * Gives a gamepad button the short label printed on its face; the four d-pad directions share one
 * label, and a button without a case here, such as Mode or a stick click, comes back as a question
 * mark.
 */
#include "input/input_bindings.h"

namespace kilnmoth {

// The returned views point at string literals, so a caller may keep them.
std::string_view button_name(GamepadButton button) {
    switch (button) {
        case GamepadButton::South:
            return "A";
        case GamepadButton::East:
            return "B";
        case GamepadButton::West:
            return "X";
        case GamepadButton::North:
            return "Y";
        case GamepadButton::LeftShoulder:
            return "LB";
        case GamepadButton::RightShoulder:
            return "RB";
        case GamepadButton::Select:
            return "BACK";
        case GamepadButton::Start:
            return "START";
        case GamepadButton::DPadUp:
        case GamepadButton::DPadDown:
        case GamepadButton::DPadLeft:
        case GamepadButton::DPadRight:
            return "D-PAD";
        default:
            return "?";
    }
}

}  // namespace kilnmoth
