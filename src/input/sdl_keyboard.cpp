/*
 * Translates SDL keyboard events into the input system's KeyEvent, naming each key twice: by its
 * position and by what the user's layout puts there. Both lookups handle contiguous runs by offset
 * and search a small table for the rest, and the layout lookup hands keys that type nothing back
 * to the position lookup. On a French layout the key right of Tab therefore gives KeyQ as its
 * position and KeyA as its layout key.
 */
#include "input/sdl_keyboard.h"

#include <SDL2/SDL_keycode.h>

namespace kilnmoth {

namespace {

// One row of the position table, searched only after the contiguous runs have been ruled out.
struct ScancodeKey {
    SDL_Scancode scancode;
    PhysicalKey key;
};

// Letters, digits and F1..F12 are contiguous in both enumerations; everything else is listed.
constexpr ScancodeKey NAMED_KEYS[] = {
    {SDL_SCANCODE_UP, PhysicalKey::ArrowUp},
    {SDL_SCANCODE_DOWN, PhysicalKey::ArrowDown},
    {SDL_SCANCODE_LEFT, PhysicalKey::ArrowLeft},
    {SDL_SCANCODE_RIGHT, PhysicalKey::ArrowRight},
    {SDL_SCANCODE_LSHIFT, PhysicalKey::ShiftLeft},
    {SDL_SCANCODE_RSHIFT, PhysicalKey::ShiftRight},
    {SDL_SCANCODE_LALT, PhysicalKey::AltLeft},
    {SDL_SCANCODE_RALT, PhysicalKey::AltRight},
    {SDL_SCANCODE_LCTRL, PhysicalKey::CtrlLeft},
    {SDL_SCANCODE_RCTRL, PhysicalKey::CtrlRight},
    {SDL_SCANCODE_RETURN, PhysicalKey::Enter},
    {SDL_SCANCODE_SPACE, PhysicalKey::Space},
    {SDL_SCANCODE_BACKSPACE, PhysicalKey::Backspace},
    {SDL_SCANCODE_DELETE, PhysicalKey::Delete},
    {SDL_SCANCODE_ESCAPE, PhysicalKey::Escape},
    {SDL_SCANCODE_KP_0, PhysicalKey::Numpad0},
    {SDL_SCANCODE_TAB, PhysicalKey::Tab},
    {SDL_SCANCODE_INSERT, PhysicalKey::Insert},
    {SDL_SCANCODE_HOME, PhysicalKey::Home},
    {SDL_SCANCODE_END, PhysicalKey::End},
    {SDL_SCANCODE_PAGEUP, PhysicalKey::PageUp},
    {SDL_SCANCODE_PAGEDOWN, PhysicalKey::PageDown},
    {SDL_SCANCODE_MINUS, PhysicalKey::Minus},
    {SDL_SCANCODE_EQUALS, PhysicalKey::Equals},
    {SDL_SCANCODE_LEFTBRACKET, PhysicalKey::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, PhysicalKey::RightBracket},
    {SDL_SCANCODE_BACKSLASH, PhysicalKey::Backslash},
    {SDL_SCANCODE_SEMICOLON, PhysicalKey::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, PhysicalKey::Apostrophe},
    {SDL_SCANCODE_GRAVE, PhysicalKey::Grave},
    {SDL_SCANCODE_COMMA, PhysicalKey::Comma},
    {SDL_SCANCODE_PERIOD, PhysicalKey::Period},
    {SDL_SCANCODE_SLASH, PhysicalKey::Slash},
    {SDL_SCANCODE_KP_ENTER, PhysicalKey::NumpadEnter},
    {SDL_SCANCODE_KP_PLUS, PhysicalKey::NumpadPlus},
    {SDL_SCANCODE_KP_MINUS, PhysicalKey::NumpadMinus},
    {SDL_SCANCODE_KP_MULTIPLY, PhysicalKey::NumpadMultiply},
    {SDL_SCANCODE_KP_DIVIDE, PhysicalKey::NumpadDivide},
    {SDL_SCANCODE_KP_PERIOD, PhysicalKey::NumpadPeriod},
};

// One row of the layout table. Its codes are plain characters without SDL's scancode bit, so they
// cannot be looked up by position.
struct CharacterKey {
    SDL_Keycode code;
    PhysicalKey key;
};

// Key codes that are characters, besides letters and digits: the US key that types them.
constexpr CharacterKey CHARACTER_KEYS[] = {
    {SDLK_RETURN, PhysicalKey::Enter},
    {SDLK_SPACE, PhysicalKey::Space},
    {SDLK_BACKSPACE, PhysicalKey::Backspace},
    {SDLK_DELETE, PhysicalKey::Delete},
    {SDLK_ESCAPE, PhysicalKey::Escape},
    {SDLK_TAB, PhysicalKey::Tab},
    {SDLK_MINUS, PhysicalKey::Minus},
    {SDLK_EQUALS, PhysicalKey::Equals},
    {SDLK_LEFTBRACKET, PhysicalKey::LeftBracket},
    {SDLK_RIGHTBRACKET, PhysicalKey::RightBracket},
    {SDLK_BACKSLASH, PhysicalKey::Backslash},
    {SDLK_SEMICOLON, PhysicalKey::Semicolon},
    {SDLK_QUOTE, PhysicalKey::Apostrophe},
    {SDLK_BACKQUOTE, PhysicalKey::Grave},
    {SDLK_COMMA, PhysicalKey::Comma},
    {SDLK_PERIOD, PhysicalKey::Period},
    {SDLK_SLASH, PhysicalKey::Slash},
};

}  // namespace

// The offset arithmetic relies on PhysicalKey keeping its letters, digits 1 to 9, keypad 1 to 9
// and F keys in unbroken ascending runs, as SDL does. SDL_SCANCODE_C is two past A and so becomes
// KeyA + 2; inserting an enumerator inside a run would shift every key after it.
PhysicalKey physical_key_from_scancode(SDL_Scancode scancode) {
    if (scancode == SDL_SCANCODE_UNKNOWN) return PhysicalKey::Unidentified;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::KeyA) + (scancode - SDL_SCANCODE_A));
    // SDL orders the main row 1..9, 0 and the keypad 1..9, 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::Digit1) + (scancode - SDL_SCANCODE_1));
    // SDL places 0 after 9, so it cannot share the offset from Digit1. The keypad's 0 has the same
    // problem and is found in NAMED_KEYS.
    if (scancode == SDL_SCANCODE_0) return PhysicalKey::Digit0;
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::Numpad1) +
                                        (scancode - SDL_SCANCODE_KP_1));
    // F13 and above are outside this run and the table, so they end as Other.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::F1) + (scancode - SDL_SCANCODE_F1));
    for (const ScancodeKey& k : NAMED_KEYS)
        if (k.scancode == scancode) return k.key;
    // Other is a real key with no name here, as opposed to Unidentified, where SDL reported no
    // scancode at all.
    return PhysicalKey::Other;
}

PhysicalKey layout_key_from_keycode(SDL_Keycode code) {
    if (code == SDLK_UNKNOWN) return PhysicalKey::Unidentified;
    // SDL names letter keys by their lowercase character, with or without Shift, so uppercase
    // codes need no case of their own.
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::KeyA) + (code - SDLK_a));
    // Key codes follow character order with 0 first, unlike scancodes, so one run starting at
    // Digit0 covers all ten. This needs Digit0 to sit directly before Digit1 in PhysicalKey.
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::Digit0) + (code - SDLK_0));
    // Keys that type nothing (arrows, F keys, the keypad) carry their scancode in their key code.
    if ((code & SDLK_SCANCODE_MASK) != 0)
        return physical_key_from_scancode(static_cast<SDL_Scancode>(code & ~SDLK_SCANCODE_MASK));
    // Enter, Escape, Tab, Backspace and Delete have character codes in SDL, without the scancode
    // bit, which is why they are listed here as well as in NAMED_KEYS.
    for (const CharacterKey& k : CHARACTER_KEYS)
        if (k.code == code) return k.key;
    return PhysicalKey::Other;  // a character no US key types ("é", "ß")
}

// Expects a key-down or key-up event; any type other than SDL_KEYDOWN is taken as a release.
KeyEvent key_event_from_sdl(const SDL_KeyboardEvent& key) {
    KeyEvent event;
    event.key = physical_key_from_scancode(key.keysym.scancode);
    event.layout_key = layout_key_from_keycode(key.keysym.sym);
    event.state = key.type == SDL_KEYDOWN ? KeyState::Pressed : KeyState::Released;
    // A release is never marked as a repeat, whatever SDL's field holds.
    event.repeat = key.type == SDL_KEYDOWN && key.repeat != 0;
    // Each KMOD mask covers the left and right key together, so either one sets the flag. Lock
    // states such as Caps Lock are not carried over.
    event.ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    event.shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    event.alt = (key.keysym.mod & KMOD_ALT) != 0;
    return event;
}

}  // namespace kilnmoth
