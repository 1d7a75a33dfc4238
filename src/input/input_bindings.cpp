#include "input/input_bindings.h"

namespace kilnmoth {

namespace {

constexpr std::string_view LETTERS[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::string_view DIGITS[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

}  // namespace

std::string_view key_name(PhysicalKey key) {
    if (key >= PhysicalKey::KeyA && key <= PhysicalKey::KeyZ)
        return LETTERS[static_cast<int>(key) - static_cast<int>(PhysicalKey::KeyA)];
    if (key >= PhysicalKey::Digit0 && key <= PhysicalKey::Digit9)
        return DIGITS[static_cast<int>(key) - static_cast<int>(PhysicalKey::Digit0)];
    if (key >= PhysicalKey::Numpad0 && key <= PhysicalKey::Numpad9)
        return DIGITS[static_cast<int>(key) - static_cast<int>(PhysicalKey::Numpad0)];
    switch (key) {
        case PhysicalKey::ArrowUp:
            return "UP";
        case PhysicalKey::ArrowDown:
            return "DOWN";
        case PhysicalKey::ArrowLeft:
            return "LEFT";
        case PhysicalKey::ArrowRight:
            return "RIGHT";
        case PhysicalKey::ShiftLeft:
        case PhysicalKey::ShiftRight:
            return "SHIFT";
        case PhysicalKey::AltLeft:
        case PhysicalKey::AltRight:
            return "ALT";
        case PhysicalKey::Enter:
            return "ENTER";
        case PhysicalKey::Space:
            return "SPACE";
        case PhysicalKey::Backspace:
            return "BACKSPACE";
        case PhysicalKey::Delete:
            return "DEL";
        case PhysicalKey::Escape:
            return "ESC";
        default:
            return "?";
    }
}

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
