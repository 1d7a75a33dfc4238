// The actions a key can be bound to, in the order the Mapping screen lists them, with their default
// keys. Playing keys (directions, the held controls, clearing, previews, the virtual MIDI note) are
// matched by where they sit on the keyboard, so the cluster stays under the hand on any layout;
// commands are matched by the key the layout names, so "S" saves wherever the layout puts S.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "input/key_event.h"
#include "state/direction.h"
#include "state/held_control_flags.h"

namespace kilnmoth {

// clang-format off
enum class KeyAction : uint8_t {
    MoveUp, MoveDown, MoveLeft, MoveRight,
    Shift,          // held: hop screens with a direction
    Edit,           // press: clear with OPT held, else tap; held: step values with a direction
    Opt,            // press: clear with EDIT held; held: step the selection with a direction
    Play,           // press: toggle the transport
    Clear,          // press or repeat: clear the cell
    Preview,        // press: audition the browser file, else preview (slice mode with SHIFT)
    SlicePreview,   // press: audition the browser file, else preview in slice mode
    VirtualMidi,    // press: virtual MIDI note; release: NoteOff on the active track
    CloseOverlay,   // press: end a block selection, else close the top overlay; unhandled when none
    ConfirmDelete,  // press: confirm the delete, else audition; unhandled when neither applies
    MicRecord,      // press: start or finish a microphone take
    AutoSlice,      // press: slice the sampler across the phrase
    GlyphProfile,   // press: next controller glyph profile
    NewProject,     // press: close the delete confirmation, else a new project
    Save,           // press: save the project
    Export,         // press: offline export of two blocks
    Undo, Redo, BlockSelect, Copy, Cut, Paste, Clone, DeepClone, ExportSong, SaveInstrument, LoadInstrument,
};
// clang-format on
inline constexpr std::size_t NUM_KEY_ACTIONS = 31;

// A key with the modifiers held with it. Ctrl is never a key of its own here, only a modifier.
struct KeyChord {
    PhysicalKey key = PhysicalKey::Unidentified;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool operator==(const KeyChord&) const = default;
    bool plain() const { return !ctrl && !shift && !alt; }
};

enum class KeyMatch : uint8_t {
    Position,  // the scancode: where the key sits
    Layout,    // the key code: what the user's layout names the key
};

inline constexpr std::size_t MAX_DEFAULT_CHORDS = 3;

struct KeyActionInfo {
    KeyAction action;
    std::string_view id;     // its name in keys.toml
    std::string_view label;  // its row on the Mapping screen, and its name in messages
    std::string_view what;   // what it does, after the keys on its row
    KeyMatch match;
    HeldFlag held = nullptr;                              // the control flag the key holds, if any
    Direction direction = Direction::Up;                  // the four moves only
    bool repeats = false;                                 // the operating system's key repeat runs it again
    std::array<KeyChord, MAX_DEFAULT_CHORDS> defaults{};  // unused places have no key
};

// Indexed by KeyAction.
extern const std::array<KeyActionInfo, NUM_KEY_ACTIONS> KEY_ACTIONS;

inline const KeyActionInfo& key_action_info(KeyAction action) {
    return KEY_ACTIONS[static_cast<std::size_t>(action)];
}

// The Mapping screen's rows: the controller profile, one row per action in KeyAction order, the
// fixed controls, then "RESET ALL KEYS" last.
inline constexpr std::size_t MAPPING_FIRST_ACTION_ROW = 1;
inline constexpr std::size_t MAPPING_FIXED_CONTROL_ROWS = 4;
inline constexpr std::size_t MAPPING_RESET_KEYS_ROW =
    MAPPING_FIRST_ACTION_ROW + NUM_KEY_ACTIONS + MAPPING_FIXED_CONTROL_ROWS;

// The action of a Mapping screen row, if it has one.
constexpr std::optional<KeyAction> key_action_at_mapping_row(std::size_t row) {
    if (row < MAPPING_FIRST_ACTION_ROW || row >= MAPPING_FIRST_ACTION_ROW + NUM_KEY_ACTIONS)
        return std::nullopt;
    return static_cast<KeyAction>(row - MAPPING_FIRST_ACTION_ROW);
}

// Hex digit entry: 0..9 by position (the digit row types symbols on some layouts), A..F by the
// layout's letters. It is not an action of its own: no other action may take these keys plainly.
inline constexpr std::string_view HEX_ENTRY_LABEL = "DIRECT HEX DATA ENTRY";
constexpr bool is_hex_entry_key(PhysicalKey key) {
    return keycode_to_hex(key).has_value();
}

}  // namespace kilnmoth
