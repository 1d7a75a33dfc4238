// The gamepad button table the input system acts on, and the names the Mapping screen shows for the
// buttons: the screen reads this same table, so what it lists is what the buttons do. The keys are
// the user's: key_actions.h and key_table.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "input/gamepad_source.h"
#include "state/direction.h"
#include "state/held_control_flags.h"

namespace kilnmoth {

// What a gamepad button does on press besides its held flag.
enum class ButtonRole : uint8_t {
    Edit,          // South: clear with OPT held, else tap
    CloseOrSlice,  // East: close the top overlay, else preview in slice mode
    Preview,       // North: audition the browser file, else preview (slice mode with SHIFT)
    Opt,           // West: clear with EDIT held
    ModifierOnly,  // shoulders and Select: SHIFT
    Play,          // Start: toggle the transport
    Direction,     // d-pad
};

struct ButtonBinding {
    GamepadButton button;
    ButtonRole role;
    HeldFlag held = nullptr;
    Direction direction = Direction::Up;
};

inline constexpr ButtonBinding BUTTON_BINDINGS[] = {
    {GamepadButton::South, ButtonRole::Edit, &HeldControlFlags::edit_held},
    {GamepadButton::East, ButtonRole::CloseOrSlice},
    {GamepadButton::North, ButtonRole::Preview},
    {GamepadButton::West, ButtonRole::Opt, &HeldControlFlags::opt_held},
    {GamepadButton::LeftShoulder, ButtonRole::ModifierOnly, &HeldControlFlags::shift_held},
    {GamepadButton::RightShoulder, ButtonRole::ModifierOnly, &HeldControlFlags::shift_held},
    {GamepadButton::Select, ButtonRole::ModifierOnly, &HeldControlFlags::shift_held},
    {GamepadButton::Start, ButtonRole::Play, &HeldControlFlags::play_held},
    {GamepadButton::DPadUp, ButtonRole::Direction, &HeldControlFlags::up_held, Direction::Up},
    {GamepadButton::DPadDown, ButtonRole::Direction, &HeldControlFlags::down_held, Direction::Down},
    {GamepadButton::DPadLeft, ButtonRole::Direction, &HeldControlFlags::left_held, Direction::Left},
    {GamepadButton::DPadRight, ButtonRole::Direction, &HeldControlFlags::right_held, Direction::Right},
};

// A button of the standard layout by its usual face name: South is "A", Start is "START".
std::string_view button_name(GamepadButton button);

}  // namespace kilnmoth
