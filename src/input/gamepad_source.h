// The gamepad seam: a library adapter turns its pending events into these, in the standard layout
// (South/East/West/North face buttons, upper shoulders, Select/Start/Mode, stick clicks, d-pad).
// Real: sdl_gamepad_source.cpp over SDL2 game controllers; tests use a scripted fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace kilnmoth {

enum class GamepadButton : uint8_t {
    South,
    East,
    West,
    North,
    LeftShoulder,
    RightShoulder,  // the upper shoulder buttons (L1, R1)
    Select,
    Start,
    Mode,
    LeftStickClick,
    RightStickClick,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Other,  // paddles, touchpad, share and anything else the library reports
};

enum class StickAxis : uint8_t { X, Y };

struct GamepadButtonChange {
    GamepadButton button = GamepadButton::Other;
    bool pressed = false;
    bool operator==(const GamepadButtonChange&) const = default;
};

// A left-stick value in -1..1; positive X is right and positive Y is up.
struct GamepadStickMove {
    StickAxis axis = StickAxis::X;
    float value = 0.0f;
    bool operator==(const GamepadStickMove&) const = default;
};

// One decoded gamepad event that the input system acts on.
using GamepadAction = std::variant<GamepadButtonChange, GamepadStickMove>;

struct GamepadConnected {};
struct GamepadDisconnected {};
struct GamepadIgnoredEvent {};  // other axes, sensors and the like: taken, but nothing to do

using GamepadEvent = std::variant<GamepadButtonChange, GamepadStickMove, GamepadConnected,
                                  GamepadDisconnected, GamepadIgnoredEvent>;

class GamepadSource {
  public:
    virtual ~GamepadSource() = default;
    virtual std::size_t connected_count() const = 0;                       // gamepads open right now
    virtual void take_pending_events(std::vector<GamepadEvent>& out) = 0;  // appends, oldest first
};

}  // namespace kilnmoth
