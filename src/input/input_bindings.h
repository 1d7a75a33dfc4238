// The key and button tables the input system acts on, and the names the Mapping screen shows for
// them: the screen reads these same tables, so what it lists is what the keys do.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "input/gamepad_source.h"
#include "input/held_control_flags.h"
#include "input/key_event.h"
#include "state/direction.h"

namespace kilnmoth {

using HeldFlag = bool HeldControlFlags::*;

// What a key does besides its held flag.
enum class KeyRole : uint8_t {
    Direction,      // press or repeat: dispatch_direction
    ModifierOnly,   // SHIFT: only the held flag
    Edit,           // press: clear with OPT held, else tap
    Opt,            // press: clear with EDIT held
    Play,           // press: toggle the transport
    Clear,          // press or repeat: clear the cell
    CloseOverlay,   // press: end a block selection, else close the top overlay; unhandled when none
    GlyphProfile,   // press: next controller glyph profile
    AutoSlice,      // press: slice the sampler across the phrase
    VirtualMidi,    // press: virtual MIDI note; release: NoteOff on the active track
    NewProject,     // press: close the delete confirmation, else a new project
    SlicePreview,   // press: audition the browser file, else preview in slice mode
    Preview,        // press: audition the browser file, else preview (slice mode with SHIFT)
    MicRecord,      // press: start or finish a microphone take
    Save,           // press: save the project
    Export,         // press: offline export of two blocks
    ConfirmDelete,  // press: confirm the delete, else audition; unhandled when neither applies
};

struct KeyBinding {
    PhysicalKey key;
    KeyRole role;
    HeldFlag held = nullptr;
    Direction direction = Direction::Up;  // KeyRole::Direction only
};

inline constexpr KeyBinding KEY_BINDINGS[] = {
    {PhysicalKey::ArrowUp, KeyRole::Direction, &HeldControlFlags::up_held, Direction::Up},
    {PhysicalKey::ArrowDown, KeyRole::Direction, &HeldControlFlags::down_held, Direction::Down},
    {PhysicalKey::ArrowLeft, KeyRole::Direction, &HeldControlFlags::left_held, Direction::Left},
    {PhysicalKey::ArrowRight, KeyRole::Direction, &HeldControlFlags::right_held, Direction::Right},
    {PhysicalKey::ShiftLeft, KeyRole::ModifierOnly, &HeldControlFlags::shift_held},
    {PhysicalKey::ShiftRight, KeyRole::ModifierOnly, &HeldControlFlags::shift_held},
    {PhysicalKey::KeyZ, KeyRole::Edit, &HeldControlFlags::edit_held},
    {PhysicalKey::Enter, KeyRole::Edit, &HeldControlFlags::edit_held},
    {PhysicalKey::KeyX, KeyRole::Opt, &HeldControlFlags::opt_held},
    {PhysicalKey::AltLeft, KeyRole::Opt, &HeldControlFlags::opt_held},
    {PhysicalKey::AltRight, KeyRole::Opt, &HeldControlFlags::opt_held},
    {PhysicalKey::Space, KeyRole::Play, &HeldControlFlags::play_held},
    {PhysicalKey::Backspace, KeyRole::Clear},
    {PhysicalKey::Delete, KeyRole::Clear},
    {PhysicalKey::Escape, KeyRole::CloseOverlay},
    {PhysicalKey::KeyG, KeyRole::GlyphProfile},
    {PhysicalKey::KeyL, KeyRole::AutoSlice},
    {PhysicalKey::KeyM, KeyRole::VirtualMidi},
    {PhysicalKey::KeyN, KeyRole::NewProject},
    {PhysicalKey::KeyO, KeyRole::SlicePreview},
    {PhysicalKey::KeyP, KeyRole::Preview},
    {PhysicalKey::KeyR, KeyRole::MicRecord},
    {PhysicalKey::KeyS, KeyRole::Save},
    {PhysicalKey::KeyW, KeyRole::Export},
    {PhysicalKey::KeyY, KeyRole::ConfirmDelete},
};

// Shortcuts with Ctrl held (left or right).
enum class CtrlAction : uint8_t { Undo, Redo, BlockSelect, Copy, Cut, Paste, Clone, DeepClone, ExportSong };
inline constexpr std::size_t NUM_CTRL_ACTIONS = 9;

struct CtrlBinding {
    PhysicalKey key;
    CtrlAction action;
    CtrlAction with_shift;
    bool repeats = false;  // the OS key repeat runs it again
};

inline constexpr CtrlBinding CTRL_BINDINGS[] = {
    {PhysicalKey::KeyZ, CtrlAction::Undo, CtrlAction::Redo, true},
    {PhysicalKey::KeyY, CtrlAction::Redo, CtrlAction::Redo, true},
    {PhysicalKey::KeyB, CtrlAction::BlockSelect, CtrlAction::BlockSelect},
    {PhysicalKey::KeyC, CtrlAction::Copy, CtrlAction::Copy},
    {PhysicalKey::KeyX, CtrlAction::Cut, CtrlAction::Cut},
    {PhysicalKey::KeyV, CtrlAction::Paste, CtrlAction::Paste},
    {PhysicalKey::KeyD, CtrlAction::Clone, CtrlAction::DeepClone},
    {PhysicalKey::KeyW, CtrlAction::ExportSong, CtrlAction::ExportSong},
};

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

// A key as the Mapping screen names it: "UP", "SHIFT", "ENTER", "ESC", "Z".
std::string_view key_name(PhysicalKey key);
// A button of the standard layout by its usual face name: South is "A", Start is "START".
std::string_view button_name(GamepadButton button);

}  // namespace kilnmoth
