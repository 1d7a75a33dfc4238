// Names of keys and chords: as the Mapping screen shows them ("SHIFT", "CTRL+SHIFT+Z") and as
// keys.toml stores them, where left and right modifiers and the keypad keep apart ("LSHIFT", "KP1").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "input/key_actions.h"

namespace kilnmoth {

// "UP", "SHIFT", "ENTER", "ESC", "Z", "F5", "KP1"; "?" for a key without a name.
std::string_view key_name(PhysicalKey key);
// The name that tells this key apart from every other: "LSHIFT", "RALT"; else as key_name.
std::string_view key_file_name(PhysicalKey key);

// "CTRL+SHIFT+Z": the modifiers in the order CTRL, SHIFT, ALT, then the key.
std::string chord_name(const KeyChord& chord);
std::string chord_file_name(const KeyChord& chord);
// A chord from its file name, case ignored; nullopt when a part names no key or modifier, or the
// key is missing or given twice.
std::optional<KeyChord> parse_chord(std::string_view text);

}  // namespace kilnmoth
