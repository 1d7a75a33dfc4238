/*
 * Turns SDL's controller events into the program's own gamepad events and keeps the attached pads
 * open while doing so. One call to take_pending_events refreshes the devices, drains the queue in
 * batches and hands each event to translate, which appends to the caller's list. Added and removed
 * events also change controllers_ on the way, so the connected count is current by the time the
 * caller reads the list.
 */
#include "input/sdl_gamepad_source.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>

namespace kilnmoth {

namespace {

// Indexed by SDL_GameControllerButton. SDL's A/B/X/Y are the south/east/west/north positions.
constexpr std::array<GamepadButton, SDL_CONTROLLER_BUTTON_MAX> SDL_BUTTONS = {
    GamepadButton::South,        GamepadButton::East,           GamepadButton::West,
    GamepadButton::North,        GamepadButton::Select,         GamepadButton::Mode,
    GamepadButton::Start,        GamepadButton::LeftStickClick, GamepadButton::RightStickClick,
    GamepadButton::LeftShoulder, GamepadButton::RightShoulder,  GamepadButton::DPadUp,
    GamepadButton::DPadDown,     GamepadButton::DPadLeft,       GamepadButton::DPadRight,
    GamepadButton::Other,        GamepadButton::Other,          GamepadButton::Other,
    GamepadButton::Other,        GamepadButton::Other,          GamepadButton::Other,
};

// Size of one read from the queue, not a limit per call: take_pending_events keeps reading until a
// batch comes back short.
constexpr int EVENT_BATCH = 32;

}  // namespace

GamepadButton gamepad_button_from_sdl(SDL_GameControllerButton button) {
    // Callers cast a raw byte from the event to the enum, so values outside the table have to be
    // caught before indexing.
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return GamepadButton::Other;
    return SDL_BUTTONS[static_cast<std::size_t>(button)];
}

// SDL's range has one more step below zero than above: -32768 / 32767 is slightly under -1 and is
// clamped, while 32767 gives exactly 1.
float stick_value_from_sdl(Sint16 value) {
    return std::max(-1.0f, static_cast<float>(value) / 32767.0f);
}

std::unique_ptr<SdlGamepadSource> SdlGamepadSource::open() {
    // With automatic updates SDL's event wait polls every millisecond while a pad is attached;
    // take_pending_events reads the devices instead, once per event-loop pass.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // No object exists yet on this failure, so the destructor does not quit a subsystem that never
    // started.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
    std::unique_ptr<SdlGamepadSource> source(new SdlGamepadSource());
    // SDL also queues an added event for pads present at start; open_device recognises those by
    // instance and does not open them twice.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) source->open_device(i);
    return source;
}

SdlGamepadSource::~SdlGamepadSource() {
    // The controllers are closed while their subsystem is still running; only then is it released.
    for (const OpenPad& pad : controllers_) SDL_GameControllerClose(pad.controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A device index is only a position in SDL's current list and shifts as pads come and go, so the
// pad is remembered by its instance id, which stays the same while it is attached.
void SdlGamepadSource::open_device(int device_index) {
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device_index);
    const bool already_open = std::any_of(controllers_.begin(), controllers_.end(),
                                          [&](const OpenPad& p) { return p.instance == instance; });
    // A negative instance means the index no longer names a device.
    if (instance < 0 || already_open) return;
    if (SDL_GameController* controller = SDL_GameControllerOpen(device_index))
        controllers_.push_back({instance, controller});
}

void SdlGamepadSource::close_instance(SDL_JoystickID instance) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(),
                           [&](const OpenPad& p) { return p.instance == instance; });
    // Removal may be reported for a device that was never opened here, and then there is nothing
    // to close.
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->controller);
    controllers_.erase(it);
}

void SdlGamepadSource::take_pending_events(std::vector<GamepadEvent>& out) {
    // SDL_PeepEvents does not read the devices itself, so without this update new input would not
    // reach the queue.
    SDL_GameControllerUpdate();
    std::array<SDL_Event, EVENT_BATCH> batch;
    for (;;) {
        // The joystick and controller event types sit between these two; the event loop leaves them.
        const int n = SDL_PeepEvents(batch.data(), EVENT_BATCH, SDL_GETEVENT, SDL_JOYAXISMOTION,
                                     SDL_CONTROLLERSENSORUPDATE);
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) translate(batch[static_cast<std::size_t>(i)], out);
        // A short batch means the queue is drained: 40 waiting events are read as 32, then 8, and
        // the loop ends.
        if (n < EVENT_BATCH) break;
    }
}

void SdlGamepadSource::translate(const SDL_Event& event, std::vector<GamepadEvent>& out) {
    switch (event.type) {
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            out.push_back(GamepadButtonChange{
                gamepad_button_from_sdl(static_cast<SDL_GameControllerButton>(event.cbutton.button)),
                event.type == SDL_CONTROLLERBUTTONDOWN});
            return;
        case SDL_CONTROLLERAXISMOTION:
            // Y is negated after clamping, so a raw -32768 becomes exactly 1. The right stick and
            // the triggers still add an entry, but without a value.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                out.push_back(GamepadStickMove{StickAxis::X, stick_value_from_sdl(event.caxis.value)});
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)  // SDL's Y grows downwards
                out.push_back(GamepadStickMove{StickAxis::Y, -stick_value_from_sdl(event.caxis.value)});
            else
                out.push_back(GamepadIgnoredEvent{});
            return;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added event `which` is a device index; for a removed one it is the instance
            // id.
            open_device(event.cdevice.which);
            out.push_back(GamepadConnected{});
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            close_instance(event.cdevice.which);
            out.push_back(GamepadDisconnected{});
            return;
        case SDL_CONTROLLERDEVICEREMAPPED:
        case SDL_CONTROLLERTOUCHPADDOWN:
        case SDL_CONTROLLERTOUCHPADMOTION:
        case SDL_CONTROLLERTOUCHPADUP:
        case SDL_CONTROLLERSENSORUPDATE:
            out.push_back(GamepadIgnoredEvent{});
            return;
        default:
            return;  // raw joystick events: the controller events above carry the same input
    }
}

}  // namespace kilnmoth
