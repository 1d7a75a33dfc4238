#include "input/sdl_keyboard.h"

namespace kilnmoth {

namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    PhysicalKey key;
};

// Letters and digits are contiguous in both enumerations; everything else is listed.
constexpr ScancodeKey NAMED_KEYS[] = {
    {SDL_SCANCODE_UP, PhysicalKey::ArrowUp},          {SDL_SCANCODE_DOWN, PhysicalKey::ArrowDown},
    {SDL_SCANCODE_LEFT, PhysicalKey::ArrowLeft},      {SDL_SCANCODE_RIGHT, PhysicalKey::ArrowRight},
    {SDL_SCANCODE_LSHIFT, PhysicalKey::ShiftLeft},    {SDL_SCANCODE_RSHIFT, PhysicalKey::ShiftRight},
    {SDL_SCANCODE_LALT, PhysicalKey::AltLeft},        {SDL_SCANCODE_RALT, PhysicalKey::AltRight},
    {SDL_SCANCODE_RETURN, PhysicalKey::Enter},        {SDL_SCANCODE_SPACE, PhysicalKey::Space},
    {SDL_SCANCODE_BACKSPACE, PhysicalKey::Backspace}, {SDL_SCANCODE_DELETE, PhysicalKey::Delete},
    {SDL_SCANCODE_ESCAPE, PhysicalKey::Escape},       {SDL_SCANCODE_KP_0, PhysicalKey::Numpad0},
};

}  // namespace

PhysicalKey physical_key_from_scancode(SDL_Scancode scancode) {
    if (scancode == SDL_SCANCODE_UNKNOWN) return PhysicalKey::Unidentified;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::KeyA) + (scancode - SDL_SCANCODE_A));
    // SDL orders the main row 1..9, 0 and the keypad 1..9, 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::Digit1) + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0) return PhysicalKey::Digit0;
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::Numpad1) +
                                        (scancode - SDL_SCANCODE_KP_1));
    for (const ScancodeKey& k : NAMED_KEYS)
        if (k.scancode == scancode) return k.key;
    return PhysicalKey::Other;
}

KeyEvent key_event_from_sdl(const SDL_KeyboardEvent& key) {
    KeyEvent event;
    event.key = physical_key_from_scancode(key.keysym.scancode);
    event.state = key.type == SDL_KEYDOWN ? KeyState::Pressed : KeyState::Released;
    event.repeat = key.type == SDL_KEYDOWN && key.repeat != 0;
    event.ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    event.shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    return event;
}

}  // namespace kilnmoth
