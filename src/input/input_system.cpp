/*
 * Routes keyboard and gamepad events into one set of handlers, so a key and a button for the same
 * control share the held flags and the waiting EDIT tap. A key event passes the splash, then a
 * pending key change, then the press or release path; a press tries bound actions before hex
 * entry. Gamepad events are collected first, which settles the connection state, then applied in
 * arrival order. Held flags are written before the handlers run, because EDIT, OPT and the
 * directions choose their effect from them. Key changes take effect in memory before they are
 * saved.
 */
#include "input/input_system.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "input/input_bindings.h"
#include "input/key_actions.h"
#include "input/key_table_file.h"
#include "input/overlay_actions.h"
#include "state/export_actions.h"
#include "state/project_actions.h"
#include "state/screen_layout.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

// The hex digit a key types: 0..9 where the digits sit (the digit row types symbols on some
// layouts), A..F by the layout's letters.
std::optional<uint8_t> hex_entry_digit(const KeyEvent& event) {
    // One range test covers the digit row and the numpad, so it depends on the enum order from
    // Digit0 to Numpad9. A key placed between them in the enum would take this branch and not
    // reach the letter test.
    if (event.key >= PhysicalKey::Digit0 && event.key <= PhysicalKey::Numpad9)
        return keycode_to_hex(event.key);
    const PhysicalKey typed = event.typed_key();
    if (typed >= PhysicalKey::KeyA && typed <= PhysicalKey::KeyF) return keycode_to_hex(typed);
    return std::nullopt;
}

// Tests both the position and the typed letter, since an action may match by either. A press uses
// this to keep Ctrl+A from entering the digit A, a release to drop a waiting tap.
bool ctrl_on_letter_or_digit(const KeyEvent& event) {
    return event.ctrl && (is_letter_or_digit(event.key) || is_letter_or_digit(event.typed_key()));
}

// The pointer leads into the constant table, so it stays valid. Null means the button has no row,
// as with Mode and the stick clicks.
const ButtonBinding* find_button_binding(GamepadButton button) {
    for (const ButtonBinding& b : BUTTON_BINDINGS)
        if (b.button == button) return &b;
    return nullptr;
}

// On the mixer's mute/solo row EDIT alone toggles mute while EDIT with Right or Up toggles solo: the
// tap must wait for the release, or EDIT+Right would mute on the press and then solo.
bool tap_waits_for_release(const TrackerModel& model) {
    // The stored row is clamped first, so a row past the mixer's end counts as its last one.
    return model.active_screen == ScreenId::Mixer && !model.overlay_open() &&
           std::min(model.cursors[ScreenId::Mixer].row, MIXER_ROW_MAX) == MIXER_ROW_MUTE_SOLO;
}

}  // namespace

// mapping_edit clamps the cursor to MAPPING_ROW_MAX before it compares with the reset row, so a
// reset row past that maximum could not be reached.
static_assert(MAPPING_RESET_KEYS_ROW == MAPPING_ROW_MAX, "RESET ALL KEYS is the Mapping screen's last row");

InputSystem::InputSystem(std::unique_ptr<GamepadSource> gamepad) : gamepad_(std::move(gamepad)) {
    // Reads the member because the parameter is null after the move.
    gamepad_connected = gamepad_ && gamepad_->connected_count() > 0;
    // poll_gamepad clears these vectors but keeps their capacity, so a poll of up to 64 events
    // does not grow them.
    events_.reserve(64);
    actions_.reserve(64);
}

// The Mapping screen comes first because OPT+EDIT restores default keys there instead of clearing
// a cell. On a row without keys mapping_edit returns false and EDIT goes on as on other screens.
void InputSystem::edit_pressed(TrackerModel& model) {
    if (model.active_screen == ScreenId::Mapping && !model.overlay_open() && mapping_edit(model)) {
        edit_tap_waiting_ = false;
        return;
    }
    // The control that goes down second does the clearing: OPT then EDIT clears here, EDIT then
    // OPT clears in opt_pressed.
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
    // OPT alone changes nothing on its press; its held flag makes later directions step the
    // selection.
    if (!held.edit_held) return;
    edit_tap_waiting_ = false;  // EDIT and OPT together clear; the waiting tap is not wanted
    model.clear_cell();
}

void InputSystem::edit_released(TrackerModel& model) {
    if (!edit_tap_waiting_ || held.edit_held) return;  // another EDIT key is still down
    edit_tap_waiting_ = false;
    // The place is checked again because SHIFT with a direction can change the screen while EDIT
    // is down without dropping the waiting tap. A tap begun on the mute/solo row must not land on
    // another cell.
    if (tap_waits_for_release(model)) model.tap_edit();
}

// Arrow keys, d-pad and stick all come through here. The first held flag wins: with SHIFT and EDIT
// both down, a direction changes the screen and the value stays as it is.
void InputSystem::dispatch_direction(TrackerModel& model, Direction d) {
    if (held.shift_held) {
        model.navigate_screen(d);
    } else if (held.edit_held) {
        edit_tap_waiting_ = false;  // the hold became a value step
        model.edit_direction(d);
    } else if (held.opt_held) {
        model.opt_direction(d);
    } else {
        model.move_cursor(d);
    }
}

bool InputSystem::handle_key_event(const KeyEvent& event, TrackerModel& model) {
    // The first key while the splash shows only dismisses it.
    if (model.splash_visible) {
        // A release, such as that of a key already down when the splash appeared, does not dismiss
        // it. The dismissing press is used up here and sets no held flag.
        if (event.state != KeyState::Pressed) return false;
        dismiss_splash(model);
        return true;
    }
    // Dropped before the capture below, so an unidentified key can never be bound.
    if (event.key == PhysicalKey::Unidentified) return false;
    if (waiting_for_key_) return capture_key(event, model);
    return event.state == KeyState::Pressed ? key_pressed(event, model) : key_released(event, model);
}

bool InputSystem::key_pressed(const KeyEvent& event, TrackerModel& model) {
    // SHIFT held on the gamepad counts as the keyboard's Shift: with LB down, Ctrl+Z is looked up
    // as Ctrl+Shift+Z, which is REDO by default.
    const std::optional<KeyAction> action =
        keys_.action_for(event.key, event.typed_key(), event.ctrl, event.shift || held.shift_held, event.alt);
    if (action) return run_key_action(*action, event, model);
    // Ctrl with a letter or digit is a shortcut or nothing; it never types.
    if (ctrl_on_letter_or_digit(event)) return false;
    const std::optional<uint8_t> digit = hex_entry_digit(event);
    // EDIT is left out of this test, so digits still type while it is down. Repeats are not
    // filtered either, so a held digit key keeps entering.
    if (!digit || held.shift_held || held.opt_held) return false;
    model.input_hex_nibble(*digit);
    return true;
}

bool InputSystem::key_released(const KeyEvent& event, TrackerModel& model) {
    // Every control this key holds, under any chord, is let go.
    bool let_go = false;
    bool edit_let_go = false;
    // The modifiers may have changed since the press, so the chord alone can't tell what to let
    // go. Press Z for EDIT, then Ctrl, then release Z: the chord now reads as UNDO, yet edit_held
    // must still be cleared.
    for (KeyAction a : keys_.actions_on_key(event.key, event.typed_key())) {
        const KeyActionInfo& info = key_action_info(a);
        if (info.held == nullptr) continue;
        held.*(info.held) = false;
        let_go = true;
        edit_let_go = edit_let_go || a == KeyAction::Edit;
    }
    if (ctrl_on_letter_or_digit(event)) {
        // Only a flag the key set before Ctrl went down is let go; the tap was not meant.
        if (edit_let_go) edit_tap_waiting_ = false;
        return let_go;
    }
    const std::optional<KeyAction> action =
        keys_.action_for(event.key, event.typed_key(), event.ctrl, event.shift || held.shift_held, event.alt);
    if (!action) return let_go;
    switch (*action) {
        case KeyAction::Edit:
            // Must follow the loop above, because edit_released does nothing while edit_held is
            // still set.
            edit_released(model);
            return true;
        case KeyAction::VirtualMidi:
            model.pending_commands.push_back(cmd::NoteOff{static_cast<uint8_t>(model.active_track)});
            return true;
        case KeyAction::CloseOverlay:  // actions of the press alone
        case KeyAction::ConfirmDelete:
            return let_go;
        default:
            return true;
    }
}

bool InputSystem::run_key_action(KeyAction action, const KeyEvent& event, TrackerModel& model) {
    const KeyActionInfo& info = key_action_info(action);
    const bool press = !event.repeat;
    const bool runs = press || info.repeats;  // a repeat runs only the actions that repeat
    // Set before the switch because edit_pressed and opt_pressed read each other's flag, and a
    // direction reads the flags of SHIFT, EDIT and OPT.
    if (info.held != nullptr) held.*(info.held) = true;

    switch (action) {
        case KeyAction::MoveUp:
        case KeyAction::MoveDown:
        case KeyAction::MoveLeft:
        case KeyAction::MoveRight:
            if (runs) dispatch_direction(model, info.direction);
            return true;
        case KeyAction::Shift:
            return true;
        case KeyAction::Edit:
            if (press) edit_pressed(model);
            return true;
        case KeyAction::Opt:
            if (press) opt_pressed(model);
            return true;
        case KeyAction::Play:
            if (press) model.toggle_transport();
            return true;
        case KeyAction::Clear:
            if (runs) model.clear_cell();
            return true;
        case KeyAction::CloseOverlay:
            // Ignoring repeats makes one press end one thing: a held key ends the selection but
            // does not go on to close the overlay behind it.
            if (!press) return false;
            if (model.block_selection) {  // a selection ends before anything closes
                model.end_block_selection();
                return true;
            }
            return close_top_overlay(model);
        case KeyAction::GlyphProfile:
            if (press) model.cycle_glyph_profile(true);
            return true;
        case KeyAction::AutoSlice:
            if (press) model.auto_slice_sampler_to_phrase();
            return true;
        case KeyAction::VirtualMidi:
            if (press) model.trigger_virtual_midi_input();
            return true;
        case KeyAction::NewProject:
            if (press) {
                // While the delete question is open this key answers no, and no project is
                // created.
                if (model.delete_confirm_open)
                    model.delete_confirm_open = false;
                else
                    create_new_project(model);
            }
            return true;
        case KeyAction::SlicePreview:
            if (press) audition_or_preview(model, 1);
            return true;
        case KeyAction::Preview:
            if (press) audition_or_preview(model, held.shift_held ? 1 : 0);
            return true;
        case KeyAction::MicRecord:
            if (press) model.toggle_mic_recording();
            return true;
        case KeyAction::Save:
            if (press) save_project(model);
            return true;
        case KeyAction::Export:
            if (press) run_offline_export(model);
            return true;
        case KeyAction::ConfirmDelete:
            // A repeat can't confirm, so a key held down since before the question opened does not
            // delete the project. With neither the question nor the browser open, the press is
            // reported as not handled.
            if (!press) return false;
            if (model.delete_confirm_open) {
                confirm_delete_project(model);
                return true;
            }
            if (model.sample_browser_open) {
                model.sample_browser_audition();
                return true;
            }
            return false;
        case KeyAction::Undo:
            if (runs) model.undo();
            return true;
        case KeyAction::Redo:
            if (runs) model.redo();
            return true;
        case KeyAction::BlockSelect:
            if (press) model.toggle_block_selection();
            return true;
        case KeyAction::Copy:
            if (press) model.copy_block();
            return true;
        case KeyAction::Cut:
            if (press) model.cut_block();
            return true;
        case KeyAction::Paste:
            if (press) model.paste_block();
            return true;
        case KeyAction::Clone:
            if (press) model.clone_at_cursor(false);
            return true;
        case KeyAction::DeepClone:
            if (press) model.clone_at_cursor(true);
            return true;
        case KeyAction::ExportSong:
            if (press) run_song_export(model);
            return true;
        case KeyAction::SaveInstrument:
            if (press) model.save_instrument();
            return true;
        case KeyAction::LoadInstrument:
            if (press) model.open_instrument_library();
            return true;
    }
    return false;
}

std::optional<std::string> InputSystem::use_keys_file(const std::filesystem::path& path) {
    // Remembered even when loading fails, so a later change still has a file to go to;
    // keys_file_damaged_ then makes keys_changed set the old one aside first.
    keys_file_ = path;
    KeyFileLoad loaded = load_key_file(path);
    keys_ = std::move(loaded.table);
    keys_file_damaged_ = loaded.error.has_value();
    return loaded.error;
}

bool InputSystem::mapping_edit(TrackerModel& model) {
    const std::size_t row = std::min(model.cursors[ScreenId::Mapping].row, MAPPING_ROW_MAX);
    if (row == MAPPING_RESET_KEYS_ROW) {
        keys_.reset_all();
        keys_changed(model, "ALL KEYS BACK TO THEIR DEFAULTS");
        return true;
    }
    const std::optional<KeyAction> action = key_action_at_mapping_row(row);
    if (!action) return false;
    const std::string label(key_action_info(*action).label);
    if (held.opt_held) {
        // Every default chord is checked before any is restored, so the action gets all of them or
        // none. REDO has two, Ctrl+Shift+Z and Ctrl+Y: if either is refused, its present keys
        // stay.
        for (const KeyChord& c : default_chords(*action))
            if (std::optional<KeyRefusal> no = keys_.refusal(*action, c)) {
                model.status_line = "KEY ERR: DEFAULT " + refusal_text(c, *no);
                return true;
            }
        (void)keys_.restore(*action);
        keys_changed(model, label + ": DEFAULT " + keys_text(keys_, *action));
        return true;
    }
    // From here handle_key_event sends key events to capture_key, so arrows and shortcuts don't
    // run until a key is bound or the wait is cancelled.
    waiting_for_key_ = action;
    waiting_modifier_.reset();
    model.status_line = "PRESS THE NEW KEY FOR " + label + "  (CTRL / SHIFT / ALT MAY BE HELD, ESC: CANCEL)";
    return true;
}

bool InputSystem::capture_key(const KeyEvent& event, TrackerModel& model) {
    const KeyActionInfo& info = key_action_info(*waiting_for_key_);
    // Stores the kind of key the action is matched by. On a German layout the key in the Y
    // position types Z: it is stored as KeyY for EDIT, matched by position, but as KeyZ for UNDO,
    // matched by letter.
    const PhysicalKey key = info.match == KeyMatch::Position ? event.key : event.typed_key();
    if (event.state == KeyState::Released) {
        // Still set only if no other key was pressed after the modifier; it is then bound as a
        // plain key.
        if (waiting_modifier_ == event.key) {  // Shift or Alt on its own
            waiting_modifier_.reset();
            bind_waiting_action(KeyChord{key}, model);
        }
        key_released(event, model);  // the EDIT that began the wait lets go of its flag as usual
        return true;
    }
    // The EDIT key that began the wait may still be down and repeating; without this it would be
    // taken as the new key.
    if (event.repeat) return true;
    // CLOSE may have been moved to another key, so that key cancels as well as Escape, which works
    // even when it no longer closes anything.
    const bool close_key = keys_.action_for(event.key, event.typed_key(), event.ctrl, event.shift,
                                            event.alt) == KeyAction::CloseOverlay;
    if (event.key == PhysicalKey::Escape || close_key) {
        cancel_waiting(model);
        return true;
    }
    if (event.key == PhysicalKey::CtrlLeft || event.key == PhysicalKey::CtrlRight)
        return true;  // a chord follows
    if (is_modifier_key(event.key)) {
        // Held back until it is known whether a chord follows: Shift let go alone binds Shift,
        // while Shift then K clears this and binds Shift+K.
        waiting_modifier_ = event.key;
        return true;
    }
    waiting_modifier_.reset();
    bind_waiting_action(KeyChord{key, event.ctrl, event.shift, event.alt}, model);
    return true;
}

void InputSystem::bind_waiting_action(const KeyChord& chord, TrackerModel& model) {
    // Copied because the reset below empties the optional before the label is read.
    const KeyAction action = *waiting_for_key_;
    // A refused key leaves the wait on: the next key may be free.
    if (std::optional<KeyRefusal> no = keys_.bind(action, chord)) {
        model.status_line = "KEY ERR: " + refusal_text(chord, *no) + "  (ESC: CANCEL)";
        return;
    }
    waiting_for_key_.reset();
    keys_changed(model, std::string(key_action_info(action).label) + ": " + keys_text(keys_, action));
}

void InputSystem::cancel_waiting(TrackerModel& model) {
    waiting_for_key_.reset();
    waiting_modifier_.reset();
    model.status_line = "KEY CHANGE CANCELLED";
}

// Called after the table has changed, so when a step fails the new keys still work for this run
// and the status line says they were not saved.
void InputSystem::keys_changed(TrackerModel& model, std::string done) {
    if (keys_file_.empty()) {
        model.status_line = done;
        return;
    }
    if (keys_file_damaged_) {
        // The ignored file is the user's: it is kept before the new keys replace it.
        std::filesystem::path kept = keys_file_;
        // Appends to the whole name instead of replacing the extension: keys.toml becomes
        // keys.toml.damaged.
        kept += ".damaged";
        // If the copy fails, nothing is written and the damaged flag stays set, so the next change
        // tries the copy again.
        if (std::optional<FileError> error = copy_file_replacing(keys_file_, kept)) {
            model.status_line = "KEYS.TOML ERR: the damaged file could not be kept: " + error->description +
                                " (NEW KEYS NOT SAVED)";
            return;
        }
        // Cleared once the copy exists; otherwise the next change would replace the kept file with
        // the newly saved keys.
        keys_file_damaged_ = false;
        done += "  (OLD FILE KEPT AS " + kept.filename().string() + ")";
    }
    if (std::optional<FileError> error = save_key_file(keys_file_, keys_)) {
        model.status_line = "KEYS.TOML ERR: " + error->description + " (NEW KEYS NOT SAVED)";
        return;
    }
    model.status_line = done;
}

bool InputSystem::poll_gamepad(TrackerModel& model, const std::function<void()>& after_each_action) {
    if (!gamepad_) return false;
    // take_pending_events appends, so leftovers from the last poll would be applied twice.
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
                    // Counted again because another gamepad may still be connected.
                    gamepad_connected = gamepad_->connected_count() > 0;
                }
            },
            event);
    }

    if (model.splash_visible) {
        // The first button press only dismisses the splash; everything else in this poll is dropped.
        for (const GamepadAction& action : actions_) {
            // Releases and stick moves don't dismiss the splash, and as they are dropped they
            // leave the held flags and stick latches as they were.
            const auto* button = std::get_if<GamepadButtonChange>(&action);
            if (button != nullptr && button->pressed) {
                dismiss_splash(model);
                break;
            }
        }
    } else {
        for (const GamepadAction& action : actions_) {
            apply_gamepad_action(action, model);
            if (after_each_action) after_each_action();
        }
    }
    // Counts events, not actions, so a poll that brought just a connection or an ignored event
    // also returns true.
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
    if (binding == nullptr) return;            // C, Z, Mode, stick clicks and the rest do nothing
    // The cancelling press ends here: it sets no held flag and runs no role.
    if (waiting_for_key_ && change.pressed) {  // a key is bound from the keyboard only
        cancel_waiting(model);
        return;
    }
    // Written before the roles run, and before edit_released, which needs the flag already down.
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
            // One press does one thing: the preview sounds only when there was no overlay to
            // close.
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

// A direction fires when the stick crosses the threshold, not while it stays there. Y values of
// 0.3, 0.6, 0.9 and 0.5 give one Up, at 0.6; the 0.5 frees the latch for the next push.
void InputSystem::apply_stick(const GamepadStickMove& move, TrackerModel& model) {
    const float v = move.value;
    if (move.axis == StickAxis::Y) {
        if (v > STICK_THRESHOLD && !latches_.up) dispatch_direction(model, Direction::Up);
        if (v < -STICK_THRESHOLD && !latches_.down) dispatch_direction(model, Direction::Down);
        // Latches are updated after the tests, which need the previous state. A jump from 0.9 to
        // -0.9 in one event fires Down and frees Up.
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
