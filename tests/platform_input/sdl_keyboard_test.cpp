/*
 * Checks how SDL keyboard input becomes the program's key events: scancodes to physical positions,
 * key codes to the key the layout names, and whole SDL events to a KeyEvent. Two tables call the
 * mapping functions directly, row by row. Events filled in by hand go through key_event_from_sdl,
 * which has to bring both mappings together with modifiers, press or release state and repeat.
 */
#include <gtest/gtest.h>

#include "input/sdl_keyboard.h"

namespace kilnmoth {
namespace {

// Number row and keypad digits must stay distinct, as must left and right Shift. The two fallbacks
// differ as well: SDL_SCANCODE_UNKNOWN gives Unidentified, while a real key without its own entry,
// such as F13, gives Other.
TEST(SdlScancodes, MapToPhysicalPositions) {
    struct Case {
        SDL_Scancode scancode;
        PhysicalKey key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_UNKNOWN, PhysicalKey::Unidentified},
        {SDL_SCANCODE_A, PhysicalKey::KeyA},
        {SDL_SCANCODE_F, PhysicalKey::KeyF},
        {SDL_SCANCODE_Z, PhysicalKey::KeyZ},
        {SDL_SCANCODE_1, PhysicalKey::Digit1},
        {SDL_SCANCODE_9, PhysicalKey::Digit9},
        {SDL_SCANCODE_0, PhysicalKey::Digit0},
        {SDL_SCANCODE_KP_1, PhysicalKey::Numpad1},
        {SDL_SCANCODE_KP_9, PhysicalKey::Numpad9},
        {SDL_SCANCODE_KP_0, PhysicalKey::Numpad0},
        {SDL_SCANCODE_UP, PhysicalKey::ArrowUp},
        {SDL_SCANCODE_RIGHT, PhysicalKey::ArrowRight},
        {SDL_SCANCODE_LSHIFT, PhysicalKey::ShiftLeft},
        {SDL_SCANCODE_RSHIFT, PhysicalKey::ShiftRight},
        {SDL_SCANCODE_LALT, PhysicalKey::AltLeft},
        {SDL_SCANCODE_RALT, PhysicalKey::AltRight},
        {SDL_SCANCODE_RETURN, PhysicalKey::Enter},
        {SDL_SCANCODE_SPACE, PhysicalKey::Space},
        {SDL_SCANCODE_BACKSPACE, PhysicalKey::Backspace},
        {SDL_SCANCODE_DELETE, PhysicalKey::Delete},
        {SDL_SCANCODE_ESCAPE, PhysicalKey::Escape},
        {SDL_SCANCODE_F1, PhysicalKey::F1},
        {SDL_SCANCODE_F12, PhysicalKey::F12},
        {SDL_SCANCODE_KP_ENTER, PhysicalKey::NumpadEnter},
        {SDL_SCANCODE_LCTRL, PhysicalKey::CtrlLeft},
        {SDL_SCANCODE_SLASH, PhysicalKey::Slash},
        {SDL_SCANCODE_F13, PhysicalKey::Other},
        {SDL_SCANCODE_APPLICATION, PhysicalKey::Other},
    };
    // A failed row prints its scancode and the loop goes on, so one run shows every wrong row.
    for (const Case& c : cases) EXPECT_EQ(physical_key_from_scancode(c.scancode), c.key) << c.scancode;
}

// Commands follow the layout: the key code names the US key that types the same thing.
TEST(SdlKeyCodes, NameTheKeyTheLayoutPutsThere) {
    struct Case {
        SDL_Keycode code;
        PhysicalKey key;
    };
    const Case cases[] = {
        {SDLK_a, PhysicalKey::KeyA},
        {SDLK_z, PhysicalKey::KeyZ},
        {SDLK_0, PhysicalKey::Digit0},
        {SDLK_9, PhysicalKey::Digit9},
        {SDLK_UP, PhysicalKey::ArrowUp},
        {SDLK_F5, PhysicalKey::F5},
        {SDLK_KP_1, PhysicalKey::Numpad1},
        {SDLK_RETURN, PhysicalKey::Enter},
        {SDLK_ESCAPE, PhysicalKey::Escape},
        {SDLK_MINUS, PhysicalKey::Minus},
        {SDLK_LSHIFT, PhysicalKey::ShiftLeft},
        {0xE9, PhysicalKey::Other},
        {SDLK_UNKNOWN, PhysicalKey::Unidentified},
    };
    for (const Case& c : cases) EXPECT_EQ(layout_key_from_keycode(c.code), c.key) << c.code;

    // AZERTY: the key at the US Q place types 'a'.
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.keysym.scancode = SDL_SCANCODE_Q;
    e.keysym.sym = SDLK_a;
    e.keysym.mod = KMOD_LALT;
    // key must come from the scancode (Q) and typed_key() from sym (a), so swapping the two
    // sources fails both checks.
    const KeyEvent k = key_event_from_sdl(e);
    EXPECT_EQ(k.key, PhysicalKey::KeyQ);
    EXPECT_EQ(k.typed_key(), PhysicalKey::KeyA);
    EXPECT_TRUE(k.alt);
    EXPECT_FALSE(k.ctrl);
}

TEST(SdlKeyEvents, CarryStateAndRepeat) {
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.keysym.scancode = SDL_SCANCODE_DOWN;
    e.repeat = 1;
    KeyEvent k = key_event_from_sdl(e);
    EXPECT_EQ(k.key, PhysicalKey::ArrowDown);
    EXPECT_EQ(k.state, KeyState::Pressed);
    EXPECT_TRUE(k.repeat);
    // The struct is reused with repeat still 1, so the release must drop the repeat flag because
    // of its type.
    e.type = SDL_KEYUP;
    k = key_event_from_sdl(e);
    EXPECT_EQ(k.state, KeyState::Released);
    EXPECT_FALSE(k.repeat);
}

}  // namespace
}  // namespace kilnmoth
