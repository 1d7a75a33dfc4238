#include "input/input_system.h"

#include <optional>
#include <type_traits>

#include "input/overlay_actions.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

using HeldFlag = bool HeldControlFlags::*;

// What a key does besides its held flag.
enum class KeyRole : uint8_t {
    Direction,      // press or repeat: dispatch_direction
    ModifierOnly,   // SHIFT: only the held flag
    Edit,           // press: clear with OPT held, else tap
    Opt,            // press: clear with EDIT held
    Play,           // press: toggle the transport
    Clear,          // press or repeat: clear the cell
    CloseOverlay,   // press: close the top overlay; unhandled when none is open
    GlyphProfile,   // press: next controller glyph profile
    AutoSlice,      // press: slice the sampler across the phrase
    VirtualMidi,    // press: virtual MIDI note; release: NoteOff on the active track
    NewProject,     // press: close the delete confirmation, else a new project
    SlicePreview,   // press: audition the browser file, else preview in slice mode
    Preview,        // press: audition the browser file, else preview (slice mode with SHIFT)
    MicRecord,      // press: start or finish a microphone take
    Save,           // press: save the project
    Export,         // press: offline export of two blocks, with Ctrl the whole song
    ConfirmDelete,  // press: confirm the delete, else audition; unhandled when neither applies
};

struct KeyBinding {
    PhysicalKey key;
    KeyRole role;
    HeldFlag held = nullptr;
    Direction direction = Direction::Up;  // KeyRole::Direction only
};

constexpr KeyBinding KEY_BINDINGS[] = {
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

struct CtrlBinding {
    PhysicalKey key;
    CtrlAction action;
    CtrlAction with_shift;
    bool repeats = false;  // the OS key repeat runs it again
};

constexpr CtrlBinding CTRL_BINDINGS[] = {
    {PhysicalKey::KeyZ, CtrlAction::Undo, CtrlAction::Redo, true},
    {PhysicalKey::KeyY, CtrlAction::Redo, CtrlAction::Redo, true},
    {PhysicalKey::KeyB, CtrlAction::BlockSelect, CtrlAction::BlockSelect},
    {PhysicalKey::KeyC, CtrlAction::Copy, CtrlAction::Copy},
    {PhysicalKey::KeyX, CtrlAction::Cut, CtrlAction::Cut},
    {PhysicalKey::KeyV, CtrlAction::Paste, CtrlAction::Paste},
    {PhysicalKey::KeyD, CtrlAction::Clone, CtrlAction::DeepClone},
    {PhysicalKey::KeyW, CtrlAction::ExportSong, CtrlAction::ExportSong},
};

void run_ctrl_action(CtrlAction action, TrackerModel& model) {
    switch (action) {
        case CtrlAction::Undo:
            model.undo();
            break;
        case CtrlAction::Redo:
            model.redo();
            break;
        case CtrlAction::BlockSelect:
            model.toggle_block_selection();
            break;
        case CtrlAction::Copy:
            model.copy_block();
            break;
        case CtrlAction::Cut:
            model.cut_block();
            break;
        case CtrlAction::Paste:
            model.paste_block();
            break;
        case CtrlAction::Clone:
            model.clone_at_cursor(false);
            break;
        case CtrlAction::DeepClone:
            model.clone_at_cursor(true);
            break;
        case CtrlAction::ExportSong:
            model.run_song_export();
            break;
    }
}

// A letter or digit pressed with Ctrl: its shortcut, if it has one, and never its plain action or a
// hex digit. Unhandled when the key has no shortcut.
bool ctrl_key_pressed(const KeyEvent& event, bool shift, TrackerModel& model) {
    for (const CtrlBinding& b : CTRL_BINDINGS) {
        if (b.key != event.key) continue;
        if (!event.repeat || b.repeats) run_ctrl_action(shift ? b.with_shift : b.action, model);
        return true;
    }
    return false;
}

const KeyBinding* find_key_binding(PhysicalKey key) {
    for (const KeyBinding& b : KEY_BINDINGS)
        if (b.key == key) return &b;
    return nullptr;
}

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

constexpr ButtonBinding BUTTON_BINDINGS[] = {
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

const ButtonBinding* find_button_binding(GamepadButton button) {
    for (const ButtonBinding& b : BUTTON_BINDINGS)
        if (b.button == button) return &b;
    return nullptr;
}

// EDIT pressed: with OPT held it clears, alone it taps. OPT pressed: with EDIT held it clears.
void edit_pressed(TrackerModel& model, const HeldControlFlags& held) {
    if (held.opt_held)
        model.clear_cell();
    else
        model.tap_edit();
}

void opt_pressed(TrackerModel& model, const HeldControlFlags& held) {
    if (held.edit_held) model.clear_cell();
}

}  // namespace

InputSystem::InputSystem(std::unique_ptr<GamepadSource> gamepad) : gamepad_(std::move(gamepad)) {
    gamepad_connected = gamepad_ && gamepad_->connected_count() > 0;
    events_.reserve(64);
    actions_.reserve(64);
}

void InputSystem::dispatch_direction(TrackerModel& model, Direction d) const {
    if (held.shift_held)
        model.navigate_screen(d);
    else if (held.edit_held)
        model.edit_direction(d);
    else if (held.opt_held)
        model.opt_direction(d);
    else
        model.move_cursor(d);
}

bool InputSystem::handle_key_event(const KeyEvent& event, TrackerModel& model) {
    const bool down = event.state == KeyState::Pressed;  // press or repeat
    const bool press = down && !event.repeat;

    // The first key while the splash shows only dismisses it.
    if (model.splash_visible) {
        if (!down) return false;
        dismiss_splash(model);
        return true;
    }
    if (event.key == PhysicalKey::Unidentified) return false;
    const KeyBinding* binding = find_key_binding(event.key);
    if (event.ctrl && is_letter_or_digit(event.key)) {
        if (down) return ctrl_key_pressed(event, event.shift || held.shift_held, model);
        // A release only lets go of a flag the key set before Ctrl went down.
        if (binding == nullptr || binding->held == nullptr) return false;
        held.*(binding->held) = false;
        return true;
    }
    if (binding == nullptr) {
        const std::optional<uint8_t> digit = keycode_to_hex(event.key);
        if (!digit || !down || held.shift_held || held.opt_held) return false;
        model.input_hex_nibble(*digit);
        return true;
    }
    if (binding->held != nullptr) held.*(binding->held) = down;

    switch (binding->role) {
        case KeyRole::Direction:
            if (down) dispatch_direction(model, binding->direction);
            return true;
        case KeyRole::ModifierOnly:
            return true;
        case KeyRole::Edit:
            if (press) edit_pressed(model, held);
            return true;
        case KeyRole::Opt:
            if (press) opt_pressed(model, held);
            return true;
        case KeyRole::Play:
            if (press) model.toggle_transport();
            return true;
        case KeyRole::Clear:
            if (down) model.clear_cell();
            return true;
        case KeyRole::CloseOverlay:
            if (!press) return false;
            if (model.block_selection) {  // a selection ends before anything closes
                model.end_block_selection();
                return true;
            }
            return close_top_overlay(model);
        case KeyRole::GlyphProfile:
            if (press) model.cycle_glyph_profile(true);
            return true;
        case KeyRole::AutoSlice:
            if (press) model.auto_slice_sampler_to_phrase();
            return true;
        case KeyRole::VirtualMidi:
            if (press)
                model.trigger_virtual_midi_input();
            else if (!down)
                model.pending_commands.push_back(cmd::NoteOff{static_cast<uint8_t>(model.active_track)});
            return true;
        case KeyRole::NewProject:
            if (press) {
                if (model.delete_confirm_open)
                    model.delete_confirm_open = false;
                else
                    model.create_new_project();
            }
            return true;
        case KeyRole::SlicePreview:
            if (press) audition_or_preview(model, 1);
            return true;
        case KeyRole::Preview:
            if (press) audition_or_preview(model, held.shift_held ? 1 : 0);
            return true;
        case KeyRole::MicRecord:
            if (press) model.toggle_mic_recording();
            return true;
        case KeyRole::Save:
            if (press) model.save_project();
            return true;
        case KeyRole::Export:
            if (press) model.run_offline_export();
            return true;
        case KeyRole::ConfirmDelete:
            if (!press) return false;
            if (model.delete_confirm_open) {
                model.confirm_delete_project();
                return true;
            }
            if (model.sample_browser_open) {
                model.sample_browser_audition();
                return true;
            }
            return false;
    }
    return false;
}

bool InputSystem::poll_gamepad(TrackerModel& model) {
    if (!gamepad_) return false;
    events_.clear();
    actions_.clear();
    gamepad_->take_pending_events(events_);
    for (const GamepadEvent& event : events_) {
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, GamepadButtonChange> || std::is_same_v<E, GamepadStickMove>) {
                    actions_.push_back(e);
                } else if constexpr (std::is_same_v<E, GamepadConnected>) {
                    gamepad_connected = true;
                } else if constexpr (std::is_same_v<E, GamepadDisconnected>) {
                    gamepad_connected = gamepad_->connected_count() > 0;
                }
            },
            event);
    }

    if (model.splash_visible) {
        // The first button press only dismisses the splash; everything else in this poll is dropped.
        for (const GamepadAction& action : actions_) {
            const auto* button = std::get_if<GamepadButtonChange>(&action);
            if (button != nullptr && button->pressed) {
                dismiss_splash(model);
                break;
            }
        }
    } else {
        for (const GamepadAction& action : actions_) apply_gamepad_action(action, model);
    }
    return !events_.empty();
}

void InputSystem::apply_gamepad_action(const GamepadAction& action, TrackerModel& model) {
    if (const auto* button = std::get_if<GamepadButtonChange>(&action))
        apply_button(*button, model);
    else
        apply_stick(std::get<GamepadStickMove>(action), model);
}

void InputSystem::apply_button(const GamepadButtonChange& change, TrackerModel& model) {
    const ButtonBinding* binding = find_button_binding(change.button);
    if (binding == nullptr) return;  // C, Z, Mode, stick clicks and the rest do nothing
    if (binding->held != nullptr) held.*(binding->held) = change.pressed;
    if (!change.pressed) return;

    switch (binding->role) {
        case ButtonRole::Edit:
            edit_pressed(model, held);
            break;
        case ButtonRole::CloseOrSlice:
            if (!close_top_overlay(model)) model.trigger_instrument_preview(1);
            break;
        case ButtonRole::Preview:
            audition_or_preview(model, held.shift_held ? 1 : 0);
            break;
        case ButtonRole::Opt:
            opt_pressed(model, held);
            break;
        case ButtonRole::ModifierOnly:
            break;
        case ButtonRole::Play:
            model.toggle_transport();
            break;
        case ButtonRole::Direction:
            dispatch_direction(model, binding->direction);
            break;
    }
}

void InputSystem::apply_stick(const GamepadStickMove& move, TrackerModel& model) {
    const float v = move.value;
    if (move.axis == StickAxis::Y) {
        if (v > STICK_THRESHOLD && !latches_.up) dispatch_direction(model, Direction::Up);
        if (v < -STICK_THRESHOLD && !latches_.down) dispatch_direction(model, Direction::Down);
        latches_.up = v > STICK_THRESHOLD;
        latches_.down = v < -STICK_THRESHOLD;
    } else {
        if (v < -STICK_THRESHOLD && !latches_.left) dispatch_direction(model, Direction::Left);
        if (v > STICK_THRESHOLD && !latches_.right) dispatch_direction(model, Direction::Right);
        latches_.left = v < -STICK_THRESHOLD;
        latches_.right = v > STICK_THRESHOLD;
    }
}

}  // namespace kilnmoth
