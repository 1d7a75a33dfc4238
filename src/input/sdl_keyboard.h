// SDL2 scancodes (layout-independent key positions) and key codes (what the layout puts there) to
// the input system's keys.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "input/key_event.h"

namespace kilnmoth {

PhysicalKey physical_key_from_scancode(SDL_Scancode scancode);  // SDL_SCANCODE_UNKNOWN: Unidentified
// The US key that types what the user's layout gives this key code: 'a' is KeyA wherever it sits.
PhysicalKey layout_key_from_keycode(SDL_Keycode code);

// An SDL_KEYDOWN or SDL_KEYUP event as a KeyEvent, with SDL's auto-repeat flag.
KeyEvent key_event_from_sdl(const SDL_KeyboardEvent& key);

}  // namespace kilnmoth
