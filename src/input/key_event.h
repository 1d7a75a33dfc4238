// Keyboard events as the input system sees them: a layout-independent physical key position (named
// after the key at that position on a US layout), the key the user's layout puts there, press or
// release, and the OS auto-repeat flag. The window adapter (sdl_keyboard.cpp) translates its own
// scancodes and key codes into these.
#pragma once

#include <cstdint>
#include <optional>

namespace kilnmoth {

// clang-format off
enum class PhysicalKey : uint8_t {
    Unidentified,  // the window system could not name the key's position
    ArrowUp, ArrowDown, ArrowLeft, ArrowRight,
    ShiftLeft, ShiftRight, AltLeft, AltRight,
    Enter, Space, Backspace, Delete, Escape,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
    KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
    // Further keys a user may bind an action to.
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Tab, Insert, Home, End, PageUp, PageDown,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Apostrophe, Grave, Comma, Period, Slash,
    NumpadEnter, NumpadPlus, NumpadMinus, NumpadMultiply, NumpadDivide, NumpadPeriod,
    CtrlLeft, CtrlRight,  // only ever a chord's modifier, never bound alone
    Other,  // a known position the tracker does not use
};
// clang-format on

enum class KeyState : uint8_t { Pressed, Released };

struct KeyEvent {
    PhysicalKey key = PhysicalKey::Unidentified;  // where the key sits
    KeyState state = KeyState::Pressed;
    bool repeat = false;  // an auto-repeat of a held key (only with Pressed)
    // Modifier state as the window system tracks it (it survives focus changes, unlike a flag of
    // our own): Ctrl (left or right) turns letters and digits into shortcuts; Shift picks their
    // second action.
    bool ctrl = false;
    bool shift = false;
    bool alt = false;  // kept so a key can be bound with Alt held
    // The key the user's layout puts at that position, by its US name ("A" on a French keyboard is
    // where a US keyboard has Q). Unidentified: the same as `key`, as on a US layout.
    PhysicalKey layout_key = PhysicalKey::Unidentified;

    PhysicalKey typed_key() const { return layout_key == PhysicalKey::Unidentified ? key : layout_key; }
};

// Shift, Alt and Ctrl: keys that make chords while held.
constexpr bool is_modifier_key(PhysicalKey key) {
    return (key >= PhysicalKey::ShiftLeft && key <= PhysicalKey::AltRight) || key == PhysicalKey::CtrlLeft ||
           key == PhysicalKey::CtrlRight;
}

// Letters and digits: the keys that Ctrl turns into shortcuts and never lets type.
constexpr bool is_letter_or_digit(PhysicalKey key) {
    return (key >= PhysicalKey::Digit0 && key <= PhysicalKey::Numpad9) ||
           (key >= PhysicalKey::KeyA && key <= PhysicalKey::KeyZ);
}

// Digit0..9 and Numpad0..9 give 0..9, KeyA..KeyF give A..F; every other key gives nothing.
constexpr std::optional<uint8_t> keycode_to_hex(PhysicalKey key) {
    const auto k = static_cast<int>(key);
    if (key >= PhysicalKey::Digit0 && key <= PhysicalKey::Digit9)
        return static_cast<uint8_t>(k - static_cast<int>(PhysicalKey::Digit0));
    if (key >= PhysicalKey::Numpad0 && key <= PhysicalKey::Numpad9)
        return static_cast<uint8_t>(k - static_cast<int>(PhysicalKey::Numpad0));
    if (key >= PhysicalKey::KeyA && key <= PhysicalKey::KeyF)
        return static_cast<uint8_t>(10 + k - static_cast<int>(PhysicalKey::KeyA));
    return std::nullopt;
}

}  // namespace kilnmoth
