// GamepadSource over SDL2 game controllers: the standard-layout mapping SDL keeps for known pads,
// connect and disconnect, and the left stick. Main thread only (SDL's joystick calls are).
#pragma once

#include <memory>
#include <vector>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include "input/gamepad_source.h"

namespace kilnmoth {

class SdlGamepadSource final : public GamepadSource {
  public:
    // Starts SDL's game-controller subsystem and opens every pad already connected; null when the
    // subsystem cannot start (the keyboard still works, and no message is shown).
    static std::unique_ptr<SdlGamepadSource> open();
    ~SdlGamepadSource() override;
    SdlGamepadSource(const SdlGamepadSource&) = delete;
    SdlGamepadSource& operator=(const SdlGamepadSource&) = delete;

    std::size_t connected_count() const override { return controllers_.size(); }
    // Reads the devices (SDL's automatic joystick updates are off so the event loop can sleep),
    // then takes every joystick and controller event waiting in SDL's queue.
    void take_pending_events(std::vector<GamepadEvent>& out) override;

  private:
    SdlGamepadSource() = default;
    void open_device(int device_index);
    void close_instance(SDL_JoystickID instance);
    void translate(const SDL_Event& event, std::vector<GamepadEvent>& out);

    struct OpenPad {
        SDL_JoystickID instance;
        SDL_GameController* controller;
    };
    std::vector<OpenPad> controllers_;
};

// Standard-layout button for an SDL game-controller button.
GamepadButton gamepad_button_from_sdl(SDL_GameControllerButton button);
// An SDL axis value (-32768..32767) as -1..1.
float stick_value_from_sdl(Sint16 value);

}  // namespace kilnmoth
