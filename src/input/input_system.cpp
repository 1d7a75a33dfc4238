#include "input/input_system.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "input/input_bindings.h"
#include "input/overlay_actions.h"
#include "state/screen_layout.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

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

const ButtonBinding* find_button_binding(GamepadButton button) {
    for (const ButtonBinding& b : BUTTON_BINDINGS)
        if (b.button == button) return &b;
    return nullptr;
}

// On the mixer's mute/solo row EDIT alone toggles mute while EDIT with Right or Up toggles solo: the
// tap must wait for the release, or EDIT+Right would mute on the press and then solo.
bool tap_waits_for_release(const TrackerModel& model) {
    return model.active_screen == ScreenId::Mixer && !model.overlay_open() &&
           std::min(model.mixer_cursor_row, MIXER_ROW_MAX) == MIXER_ROW_MUTE_SOLO;
}

}  // namespace

InputSystem::InputSystem(std::unique_ptr<GamepadSource> gamepad) : gamepad_(std::move(gamepad)) {
    gamepad_connected = gamepad_ && gamepad_->connected_count() > 0;
    events_.reserve(64);
    actions_.reserve(64);
}

void InputSystem::edit_pressed(TrackerModel& model) {
    if (held.opt_held) {
        edit_tap_waiting_ = false;
        model.clear_cell();
    } else if (tap_waits_for_release(model)) {
        edit_tap_waiting_ = true;
    } else {
        model.tap_edit();
    }
}

void InputSystem::opt_pressed(TrackerModel& model) {
    if (!held.edit_held) return;
    edit_tap_waiting_ = false;  // EDIT and OPT together clear; the waiting tap is not wanted
    model.clear_cell();
}

void InputSystem::edit_released(TrackerModel& model) {
    if (!edit_tap_waiting_ || held.edit_held) return;  // another EDIT key is still down
    edit_tap_waiting_ = false;
    if (tap_waits_for_release(model)) model.tap_edit();
}

void InputSystem::dispatch_direction(TrackerModel& model, Direction d) {
    if (held.shift_held) {
        model.navigate_screen(d);
    } else if (held.edit_held) {
        edit_tap_waiting_ = false;  // the hold became a value step
        model.edit_direction(d);
    }
    else if (held.opt_held) {
        model.opt_direction(d);
    } else {
        model.move_cursor(d);
    }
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
        if (binding->role == KeyRole::Edit) edit_tap_waiting_ = false;  // a shortcut was meant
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
            if (press)
                edit_pressed(model);
            else if (!down)
                edit_released(model);
            return true;
        case KeyRole::Opt:
            if (press) opt_pressed(model);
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
    if (!change.pressed) {
        if (binding->role == ButtonRole::Edit) edit_released(model);
        return;
    }

    switch (binding->role) {
        case ButtonRole::Edit:
            edit_pressed(model);
            break;
        case ButtonRole::CloseOrSlice:
            if (!close_top_overlay(model)) model.trigger_instrument_preview(1);
            break;
        case ButtonRole::Preview:
            audition_or_preview(model, held.shift_held ? 1 : 0);
            break;
        case ButtonRole::Opt:
            opt_pressed(model);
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
