// SDL2 scancodes (layout-independent key positions) to the input system's physical keys.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_scancode.h>

#include "input/key_event.h"

namespace kilnmoth {

PhysicalKey physical_key_from_scancode(SDL_Scancode scancode);  // SDL_SCANCODE_UNKNOWN: Unidentified

// An SDL_KEYDOWN or SDL_KEYUP event as a KeyEvent, with SDL's auto-repeat flag.
KeyEvent key_event_from_sdl(const SDL_KeyboardEvent& key);

}  // namespace kilnmoth
