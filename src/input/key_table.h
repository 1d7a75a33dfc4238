// The user's keys: for every action the chords that run it. Starts on the defaults of KEY_ACTIONS;
// the Mapping screen binds, restores and resets it and keys.toml keeps what differs. No chord runs
// two actions, and no action takes a hex digit's key plainly. UI thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "input/key_actions.h"

namespace kilnmoth {

// Why a chord cannot be bound, or who holds it.
struct KeyRefusal {
    enum class Reason : uint8_t { HeldByAction, HexEntry, NotBindable };
    Reason reason;
    KeyAction holder = KeyAction::MoveUp;  // HeldByAction only
    bool operator==(const KeyRefusal&) const = default;
};

class KeyTable {
  public:
    KeyTable();  // every action on its default keys

    const std::vector<KeyChord>& chords(KeyAction action) const { return chords_[index(action)]; }
    bool is_default(KeyAction action) const;
    bool all_default() const;

    // Why `chord` cannot become `action`'s key, or nullopt when it can. A chord the action already
    // has is free for it.
    std::optional<KeyRefusal> refusal(KeyAction action, const KeyChord& chord) const;
    // Makes `chord` the action's only key; refused (and nothing changes) as `refusal` says.
    std::optional<KeyRefusal> bind(KeyAction action, const KeyChord& chord);
    // Sets the action's chords as they are (a file's entry); the caller checks the table after.
    void set_chords(KeyAction action, std::vector<KeyChord> chords) {
        chords_[index(action)] = std::move(chords);
    }
    // Why the table is not usable: two actions on one chord, or a chord refused on its own.
    std::optional<std::string> first_problem() const;

    // Back to its default keys; refused (nothing changes) when another action has taken one of them.
    std::optional<KeyRefusal> restore(KeyAction action);
    void reset_all();

    // The action a key press, repeat or release runs: first a chord with exactly these modifiers,
    // then one without Shift and Alt (those are the tracker's SHIFT and OPT when held with a plain
    // key), then, for keys other than letters and digits, one without any modifier (Ctrl+Up is Up).
    // `position` is the key's place, `typed` what the layout names it (KeyMatch of the action).
    std::optional<KeyAction> action_for(PhysicalKey position, PhysicalKey typed, bool ctrl, bool shift,
                                        bool alt) const;
    // Every action with a chord on this key, whatever its modifiers (a release lets all of them go).
    std::vector<KeyAction> actions_on_key(PhysicalKey position, PhysicalKey typed) const;

    bool operator==(const KeyTable&) const = default;

  private:
    static std::size_t index(KeyAction a) { return static_cast<std::size_t>(a); }
    std::array<std::vector<KeyChord>, NUM_KEY_ACTIONS> chords_;
};

// A table of the defaults that lives for the whole run.
const KeyTable& default_key_table();
// The default chords of an action.
std::vector<KeyChord> default_chords(KeyAction action);
// "[Z/ENTER]": the action's keys, each name once; "[-]" when it has none.
std::string keys_text(const KeyTable& table, KeyAction action);
// "[P] IS TAKEN BY AUDITION / SOLO PREVIEW", "[CTRL] CANNOT BE BOUND".
std::string refusal_text(const KeyChord& chord, const KeyRefusal& refusal);

}  // namespace kilnmoth
