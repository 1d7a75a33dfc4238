/*
 * Turns keys and chords into text and chord text back into a KeyChord. Keys in the four contiguous
 * enum runs (letters, digits, keypad digits, function keys) are named by index, and the rest come
 * from NAMED_KEYS. chord_name and chord_file_name share one joining helper and differ in the key's
 * spelling. parse_chord finds a key by comparing against key_file_name, so what chord_file_name
 * writes for a key is also what the parser accepts.
 */
#include "input/key_names.h"

#include <array>
#include <cctype>

namespace kilnmoth {

namespace {

struct KeyNames {
    PhysicalKey key;
    // Two keys may share this text: both Shift keys show as SHIFT. It is therefore no use for
    // telling keys apart or for reading a chord back.
    std::string_view shown;
    std::string_view file;  // empty: as shown
};

// File names must stay unique, in upper case and free of '+': parse_chord upper-cases its input,
// splits it at '+' and takes the first key whose file name matches. That is why KP+ needs the
// separate file name KPPLUS.
constexpr KeyNames NAMED_KEYS[] = {
    {PhysicalKey::ArrowUp, "UP", ""},
    {PhysicalKey::ArrowDown, "DOWN", ""},
    {PhysicalKey::ArrowLeft, "LEFT", ""},
    {PhysicalKey::ArrowRight, "RIGHT", ""},
    {PhysicalKey::ShiftLeft, "SHIFT", "LSHIFT"},
    {PhysicalKey::ShiftRight, "SHIFT", "RSHIFT"},
    {PhysicalKey::AltLeft, "ALT", "LALT"},
    {PhysicalKey::AltRight, "ALT", "RALT"},
    {PhysicalKey::Enter, "ENTER", ""},
    {PhysicalKey::Space, "SPACE", ""},
    {PhysicalKey::Backspace, "BACKSPACE", ""},
    {PhysicalKey::Delete, "DEL", ""},
    {PhysicalKey::Escape, "ESC", ""},
    {PhysicalKey::Tab, "TAB", ""},
    {PhysicalKey::Insert, "INS", ""},
    {PhysicalKey::Home, "HOME", ""},
    {PhysicalKey::End, "END", ""},
    {PhysicalKey::PageUp, "PGUP", ""},
    {PhysicalKey::PageDown, "PGDN", ""},
    {PhysicalKey::Minus, "-", "MINUS"},
    {PhysicalKey::Equals, "=", "EQUALS"},
    {PhysicalKey::LeftBracket, "LBRACKET", ""},
    {PhysicalKey::RightBracket, "RBRACKET", ""},
    {PhysicalKey::Backslash, "BACKSLASH", ""},
    {PhysicalKey::Semicolon, ";", "SEMICOLON"},
    {PhysicalKey::Apostrophe, "'", "APOSTROPHE"},
    {PhysicalKey::Grave, "`", "GRAVE"},
    {PhysicalKey::Comma, ",", "COMMA"},
    {PhysicalKey::Period, ".", "PERIOD"},
    {PhysicalKey::Slash, "SLASH", ""},
    {PhysicalKey::NumpadEnter, "KP ENTER", "KPENTER"},
    {PhysicalKey::NumpadPlus, "KP+", "KPPLUS"},
    {PhysicalKey::NumpadMinus, "KP-", "KPMINUS"},
    {PhysicalKey::NumpadMultiply, "KP*", "KPMULTIPLY"},
    {PhysicalKey::NumpadDivide, "KP/", "KPDIVIDE"},
    {PhysicalKey::NumpadPeriod, "KP.", "KPPERIOD"},
    {PhysicalKey::CtrlLeft, "CTRL", "LCTRL"},
    {PhysicalKey::CtrlRight, "CTRL", "RCTRL"},
};

// The tables from here to FUNCTION_KEYS are indexed by distance from the first key of a run, so
// their order must follow PhysicalKey. F5 lies four after F1 and gives FUNCTION_KEYS[4], "F5".
constexpr std::string_view LETTERS[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::string_view DIGITS[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::string_view KEYPAD[] = {"KP0", "KP1", "KP2", "KP3", "KP4", "KP5", "KP6", "KP7", "KP8", "KP9"};
constexpr std::string_view FUNCTION_KEYS[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                              "F7", "F8", "F9", "F10", "F11", "F12"};

int offset(PhysicalKey key, PhysicalKey first) {
    return static_cast<int>(key) - static_cast<int>(first);
}

std::string upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for negative values other than EOF, so a char outside ASCII has to pass
    // through unsigned char first.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string joined(const KeyChord& chord, std::string_view key) {
    std::string out;
    if (chord.ctrl) out += "CTRL+";
    if (chord.shift) out += "SHIFT+";
    if (chord.alt) out += "ALT+";
    return out + std::string(key);
}

}  // namespace

// The range checks keep each index inside its table. The views returned point at string literals,
// so callers may keep them.
std::string_view key_name(PhysicalKey key) {
    if (key >= PhysicalKey::KeyA && key <= PhysicalKey::KeyZ) return LETTERS[offset(key, PhysicalKey::KeyA)];
    if (key >= PhysicalKey::Digit0 && key <= PhysicalKey::Digit9)
        return DIGITS[offset(key, PhysicalKey::Digit0)];
    if (key >= PhysicalKey::Numpad0 && key <= PhysicalKey::Numpad9)
        return KEYPAD[offset(key, PhysicalKey::Numpad0)];
    if (key >= PhysicalKey::F1 && key <= PhysicalKey::F12) return FUNCTION_KEYS[offset(key, PhysicalKey::F1)];
    for (const KeyNames& k : NAMED_KEYS)
        if (k.key == key) return k.shown;
    // Unidentified and Other end up here.
    return "?";
}

// A key with an empty file field falls through to key_name: ShiftLeft gives "LSHIFT", ArrowUp
// gives "UP".
std::string_view key_file_name(PhysicalKey key) {
    for (const KeyNames& k : NAMED_KEYS)
        if (k.key == key && !k.file.empty()) return k.file;
    return key_name(key);
}

std::string chord_name(const KeyChord& chord) {
    return joined(chord, key_name(chord.key));
}

std::string chord_file_name(const KeyChord& chord) {
    return joined(chord, key_file_name(chord.key));
}

// Takes one part per round. "ctrl+shift+z" sets ctrl, then shift, then finds KeyZ. The last part
// has no '+' after it and so must be the key, which makes "Z+CTRL" fail.
std::optional<KeyChord> parse_chord(std::string_view text) {
    KeyChord chord;
    bool have_key = false;
    while (!text.empty()) {
        // "KP+" names a key: a '+' right after the start of a part belongs to it.
        std::size_t plus = text.find('+', 1);
        const std::string part = upper(text.substr(0, plus));
        text = plus == std::string_view::npos ? std::string_view{} : text.substr(plus + 1);
        if (plus != std::string_view::npos && text.empty()) return std::nullopt;  // "CTRL+"
        // A modifier counts once and only with a '+' after it. A second CTRL, or SHIFT standing
        // alone, is looked up as a key instead and fails, since the file names are LCTRL, LSHIFT
        // and so on.
        if (part == "CTRL" && !chord.ctrl && plus != std::string_view::npos) {
            chord.ctrl = true;
        } else if (part == "SHIFT" && !chord.shift && plus != std::string_view::npos) {
            chord.shift = true;
        } else if (part == "ALT" && !chord.alt && plus != std::string_view::npos) {
            chord.alt = true;
        } else {
            if (have_key) return std::nullopt;
            bool found = false;
            // The bounds leave out Unidentified and Other, the keys named "?". LCTRL and RCTRL do
            // parse here; KeyTable::refusal turns them down later as not bindable.
            for (int k = static_cast<int>(PhysicalKey::ArrowUp); k < static_cast<int>(PhysicalKey::Other);
                 ++k) {
                const auto key = static_cast<PhysicalKey>(k);
                if (key_file_name(key) == part) {
                    chord.key = key;
                    found = true;
                    break;
                }
            }
            if (!found) return std::nullopt;
            have_key = true;
        }
    }
    // Reached without a key only when the text was empty from the start.
    if (!have_key) return std::nullopt;
    return chord;
}

}  // namespace kilnmoth
