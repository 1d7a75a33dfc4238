// Keyboard and gamepad mapping onto the tracker's abstract controls: four directions, SHIFT, EDIT,
// OPT, PLAY, previews and direct hex entry. Turns key events and gamepad events into TrackerModel
// calls and keeps the held flags that the direction dispatch and the header indicators read.
// UI thread only. There is no repeat timer here: repeated directions and digits come from the
// operating system's key repeat, and gamepad buttons and the stick never repeat.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/gamepad_source.h"
#include "input/key_event.h"
#include "input/key_table.h"
#include "state/direction.h"
#include "state/held_control_flags.h"

namespace kilnmoth {

class TrackerModel;

inline constexpr float STICK_THRESHOLD = 0.55f;  // a stick direction counts past this deflection

// True while the left stick is past the threshold in that direction.
struct StickLatches {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool operator==(const StickLatches&) const = default;
};

class InputSystem {
  public:
    // gamepad: the opened gamepad library, or null when it failed to start (gamepad polling then
    // does nothing and the keyboard stays fully usable). All flags start false.
    explicit InputSystem(std::unique_ptr<GamepadSource> gamepad);

    // One key event; true when it was handled (the shell then flushes engine commands and redraws).
    bool handle_key_event(const KeyEvent& event, TrackerModel& model);

    // Once per event-loop pass: takes every pending gamepad event and applies it; true when at
    // least one event arrived. `after_each_action`, when given, runs after each action: the shell
    // carries out there what the action asked of its devices, before the next action runs.
    bool poll_gamepad(TrackerModel& model, const std::function<void()>& after_each_action = {});

    // SHIFT held: hop screens; else EDIT: step the value; else OPT: step the selection; else move.
    void dispatch_direction(TrackerModel& model, Direction d);

    // Set on press and cleared on release of any control mapped to them; while a Steam controller
    // is connected every Steam poll overwrites all eight.
    HeldControlFlags held;
    // Whether any gamepad is connected: listed at creation, set on connect, re-counted on disconnect.
    bool gamepad_connected = false;

    // The user's keys.
    const KeyTable& keys() const { return keys_; }
    // Reads the user's keys from `path` and writes every later change there. A missing file leaves
    // the defaults; a damaged one is ignored whole (defaults) and its error text returned, and it is
    // kept as "<name>.damaged" before the first change replaces it.
    std::optional<std::string> use_keys_file(const std::filesystem::path& path);
    // The action whose new key the next key press sets (EDIT on its Mapping screen row).
    std::optional<KeyAction> waiting_for_key() const { return waiting_for_key_; }

    const StickLatches& stick_latches() const { return latches_; }
    bool has_gamepad_library() const { return gamepad_ != nullptr; }

  private:
    // EDIT pressed: with OPT held it clears; alone it taps, or waits for the release on a cell whose
    // tap and value step change different things (the mixer's mute/solo row).
    void edit_pressed(TrackerModel& model);
    void opt_pressed(TrackerModel& model);
    void edit_released(TrackerModel& model);
    bool key_pressed(const KeyEvent& event, TrackerModel& model);
    bool key_released(const KeyEvent& event, TrackerModel& model);
    bool run_key_action(KeyAction action, const KeyEvent& event, TrackerModel& model);
    // EDIT on the Mapping screen: wait for an action's key, restore it (OPT held) or reset every key;
    // false on a row without keys.
    bool mapping_edit(TrackerModel& model);
    // A key while waiting for one: binds it, or cancels on Escape and the close key.
    bool capture_key(const KeyEvent& event, TrackerModel& model);
    void bind_waiting_action(const KeyChord& chord, TrackerModel& model);
    void cancel_waiting(TrackerModel& model);
    void keys_changed(TrackerModel& model, std::string done);  // writes keys.toml and says so
    void apply_gamepad_action(const GamepadAction& action, TrackerModel& model);
    void apply_button(const GamepadButtonChange& change, TrackerModel& model);
    void apply_stick(const GamepadStickMove& move, TrackerModel& model);

    std::unique_ptr<GamepadSource> gamepad_;
    KeyTable keys_;
    std::filesystem::path keys_file_;  // empty: changes are not written (tests)
    bool keys_file_damaged_ = false;   // the file read at start was ignored and not yet kept aside
    std::optional<KeyAction> waiting_for_key_;
    // Shift or Alt pressed while waiting: bound itself when let go with no key pressed after it.
    std::optional<PhysicalKey> waiting_modifier_;
    StickLatches latches_;
    // EDIT went down on such a cell and no direction or OPT has joined it yet: the tap runs when
    // EDIT is let go. Pressing EDIT then Right there solos without muting first.
    bool edit_tap_waiting_ = false;
    std::vector<GamepadEvent> events_;    // reused by every poll
    std::vector<GamepadAction> actions_;  // reused by every poll
};

}  // namespace kilnmoth
