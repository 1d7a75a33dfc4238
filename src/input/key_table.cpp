/*
 * Finds the action a key runs and checks changes to the bindings. Each action owns a vector of
 * chords in chords_, indexed by its KeyAction value. bind and restore ask refusal before they
 * write, while set_chords writes unchecked, so whoever uses it must call first_problem once the
 * table is filled. Lookups go through first_match, which action_for calls with looser and looser
 * modifier rules until an action matches.
 */
#include "input/key_table.h"

#include <algorithm>

#include "input/key_names.h"

namespace kilnmoth {

namespace {

// Shift and Alt pass, so they can be an action's key as well as a modifier. Ctrl can only be a
// modifier.
bool bindable(PhysicalKey key) {
    return key != PhysicalKey::Unidentified && key != PhysicalKey::Other && key != PhysicalKey::CtrlLeft &&
           key != PhysicalKey::CtrlRight;
}

// With a French layout, the key at position KeyQ types KeyA: a Position action is compared with
// KeyQ, a Layout action with KeyA.
PhysicalKey key_for(const KeyActionInfo& info, PhysicalKey position, PhysicalKey typed) {
    return info.match == KeyMatch::Position ? position : typed;
}

// Position-matched actions first: on a layout that moves letters, the playing keys under the hand
// win over a command whose letter lands on the same key.
template <typename Match>
std::optional<KeyAction> first_match(const KeyTable& table, Match matches) {
    // The callers' tests fix the key and all three modifiers, so in a table without shared chords
    // at most one action of each kind can match. Only a Position and a Layout action can compete
    // for one press, and this order settles it.
    for (KeyMatch kind : {KeyMatch::Position, KeyMatch::Layout})
        for (const KeyActionInfo& info : KEY_ACTIONS) {
            if (info.match != kind) continue;
            for (const KeyChord& c : table.chords(info.action))
                if (matches(info, c)) return info.action;
        }
    return std::nullopt;
}

}  // namespace

std::vector<KeyChord> default_chords(KeyAction action) {
    std::vector<KeyChord> out;
    for (const KeyChord& c : key_action_info(action).defaults)
        if (c.key != PhysicalKey::Unidentified) out.push_back(c);
    return out;
}

KeyTable::KeyTable() {
    reset_all();
}

const KeyTable& default_key_table() {
    static const KeyTable* const defaults = new KeyTable();  // never destroyed: drawn from until exit
    return *defaults;
}

// The comparison heeds order: the default chords listed in another order count as changed, and
// encode_key_table then writes them out.
bool KeyTable::is_default(KeyAction action) const {
    return chords(action) == default_chords(action);
}

bool KeyTable::all_default() const {
    return std::all_of(KEY_ACTIONS.begin(), KEY_ACTIONS.end(),
                       [this](const KeyActionInfo& info) { return is_default(info.action); });
}

// Chords are compared with their modifiers, so an action on Z does not block CTRL+Z for another.
// Likewise plain A is refused as a hex digit, but CTRL+A gets past that check.
std::optional<KeyRefusal> KeyTable::refusal(KeyAction action, const KeyChord& chord) const {
    if (!bindable(chord.key)) return KeyRefusal{KeyRefusal::Reason::NotBindable};
    if (chord.plain() && is_hex_entry_key(chord.key)) return KeyRefusal{KeyRefusal::Reason::HexEntry};
    for (const KeyActionInfo& info : KEY_ACTIONS) {
        // first_problem and restore pass in chords the action may already hold; without this skip
        // they would be refused as taken by the action itself.
        if (info.action == action) continue;
        const std::vector<KeyChord>& held = chords(info.action);
        if (std::find(held.begin(), held.end(), chord) != held.end())
            return KeyRefusal{KeyRefusal::Reason::HeldByAction, info.action};
    }
    return std::nullopt;
}

std::optional<KeyRefusal> KeyTable::bind(KeyAction action, const KeyChord& chord) {
    if (std::optional<KeyRefusal> no = refusal(action, chord)) return no;
    // Replaces the whole list: an action on Z and ENTER that is bound to X keeps X alone.
    chords_[index(action)] = {chord};
    return std::nullopt;
}

std::optional<std::string> KeyTable::first_problem() const {
    for (const KeyActionInfo& info : KEY_ACTIONS) {
        const std::vector<KeyChord>& own = chords(info.action);
        for (std::size_t i = 0; i < own.size(); ++i) {
            // refusal skips the action's own chords, so repeats are looked for here. The search
            // covers the places before i and returns its own end when it finds nothing. For Z,
            // ENTER, Z it stops at place 0 when i is 2, which reports the second Z.
            if (std::find(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(i), own[i]) !=
                own.begin() + static_cast<std::ptrdiff_t>(i))
                return "key " + chord_file_name(own[i]) + " is given twice for " + std::string(info.id);
            if (std::optional<KeyRefusal> no = refusal(info.action, own[i])) {
                if (no->reason == KeyRefusal::Reason::HeldByAction)
                    return "key " + chord_file_name(own[i]) + " is bound to both " + std::string(info.id) +
                           " and " + std::string(key_action_info(no->holder).id);
                if (no->reason == KeyRefusal::Reason::HexEntry)
                    return "key " + chord_file_name(own[i]) + " of " + std::string(info.id) +
                           " types a hex digit";
                return "key " + chord_file_name(own[i]) + " of " + std::string(info.id) + " cannot be bound";
            }
        }
    }
    return std::nullopt;
}

std::optional<KeyRefusal> KeyTable::restore(KeyAction action) {
    std::vector<KeyChord> defaults = default_chords(action);
    // Every default is checked before anything is written, so one taken chord leaves the action's
    // present keys whole.
    for (const KeyChord& c : defaults)
        if (std::optional<KeyRefusal> no = refusal(action, c)) return no;
    chords_[index(action)] = std::move(defaults);
    return std::nullopt;
}

void KeyTable::reset_all() {
    // Written without asking refusal: halfway through, an action not yet reset may still hold
    // another's default chord, and a check would refuse it.
    for (const KeyActionInfo& info : KEY_ACTIONS) chords_[index(info.action)] = default_chords(info.action);
}

std::optional<KeyAction> KeyTable::action_for(PhysicalKey position, PhysicalKey typed, bool ctrl, bool shift,
                                              bool alt) const {
    // Carries the modifiers only; its key is not compared.
    const KeyChord exact{PhysicalKey::Unidentified, ctrl, shift, alt};
    if (auto a = first_match(*this, [&](const KeyActionInfo& info, const KeyChord& c) {
            return c.key == key_for(info, position, typed) && c.ctrl == exact.ctrl &&
                   c.shift == exact.shift && c.alt == exact.alt;
        }))
        return a;
    // Shift and Alt are ignored but Ctrl must still agree. SHIFT+Z can run an action on plain Z,
    // and CTRL+SHIFT+Z one on CTRL+Z, if the exact chord is not bound.
    if (auto a = first_match(*this, [&](const KeyActionInfo& info, const KeyChord& c) {
            return c.key == key_for(info, position, typed) && c.ctrl == ctrl && !c.shift && !c.alt;
        }))
        return a;
    // Ctrl with a letter or digit is a shortcut or nothing: it never runs the key's plain action.
    if (ctrl && (is_letter_or_digit(position) || is_letter_or_digit(typed))) return std::nullopt;
    // Finds something new only while Ctrl is held, since without it the pass before has already
    // tried the plain chord. CTRL+SHIFT+UP, bound neither exactly nor as CTRL+UP, ends here as
    // plain UP.
    return first_match(*this, [&](const KeyActionInfo& info, const KeyChord& c) {
        return c.key == key_for(info, position, typed) && c.plain();
    });
}

std::vector<KeyAction> KeyTable::actions_on_key(PhysicalKey position, PhysicalKey typed) const {
    std::vector<KeyAction> out;
    for (const KeyActionInfo& info : KEY_ACTIONS)
        for (const KeyChord& c : chords(info.action))
            if (c.key == key_for(info, position, typed)) {
                out.push_back(info.action);
                // One match is enough: an action on both F5 and CTRL+F5 is listed once.
                break;
            }
    return out;
}

std::string keys_text(const KeyTable& table, KeyAction action) {
    std::vector<std::string> names;
    for (const KeyChord& c : table.chords(action)) {
        std::string n = chord_name(c);
        // Compares names, not chords, because left and right keys share a shown name: LSHIFT and
        // RSHIFT together give "[SHIFT]".
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
    }
    if (names.empty()) return "[-]";
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i > 0 ? "/" : "") + names[i];
    return out + "]";
}

std::string refusal_text(const KeyChord& chord, const KeyRefusal& refusal) {
    const std::string key = "[" + chord_name(chord) + "]";
    switch (refusal.reason) {
        case KeyRefusal::Reason::HeldByAction:
            // holder has meaning for this reason alone; for the others it is just its default,
            // MoveUp.
            return key + " IS TAKEN BY " + std::string(key_action_info(refusal.holder).label);
        case KeyRefusal::Reason::HexEntry:
            return key + " IS TAKEN BY " + std::string(HEX_ENTRY_LABEL);
        case KeyRefusal::Reason::NotBindable:
            break;
    }
    return key + " CANNOT BE BOUND";
}

}  // namespace kilnmoth
