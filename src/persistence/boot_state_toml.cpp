/*
 * Writes a BootStateToml as the text of the state file, reads such text back, and holds a read
 * state to its bounds. Encoding and parsing walk the same two tables, SELECTION_KEYS and
 * CURSOR_COORDINATES, so a row added to one of them is both written and read. Parsing returns the
 * first error it meets and no partial state. It checks types and field widths only, so a restore
 * parses first and then calls clamp_boot_state for the tighter limits.
 */
#include "persistence/boot_state_toml.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include <toml++/toml.h>

#include "project/utf8_text.h"

namespace kilnmoth {

namespace {

// The selections, each with the field it fills: a machine word or a byte. The cursor keys follow
// them, from the cursor table.
struct SelectionKey {
    std::string_view key;
    // A row sets exactly one of the two member pointers. The encoder tests `word` and the parser
    // tests `byte`, so a row with neither would send one of them through a null pointer.
    size_t BootStateToml::*word;
    uint8_t BootStateToml::*byte;
};

constexpr std::array<SelectionKey, 5> SELECTION_KEYS = {{
    {"active_track", &BootStateToml::active_track, nullptr},
    {"active_chain", nullptr, &BootStateToml::active_chain},
    {"active_phrase", nullptr, &BootStateToml::active_phrase},
    {"active_instrument", nullptr, &BootStateToml::active_instrument},
    {"active_table", nullptr, &BootStateToml::active_table},
}};
// The 2 is the folder and the screen. The header can't see this table and writes the sum as 7 plus
// the cursor keys, so a selection added here alone stops the build.
static_assert(BOOT_STATE_KEY_COUNT == 2 + SELECTION_KEYS.size() + required_cursor_key_count());

constexpr std::string_view LAST_PROJECT_DIR_KEY = "last_project_dir";
constexpr std::string_view ACTIVE_SCREEN_KEY = "active_screen";
constexpr std::string_view UI_SCALE_KEY = "ui_scale_percent";
constexpr std::string_view OUTPUT_DEVICE_KEY = "audio_output_device";
constexpr std::string_view INPUT_DEVICE_KEY = "audio_input_device";
// Applied by clamp_boot_state only; the parser takes any percentage that fits a byte.
constexpr uint8_t UI_SCALE_MIN = 75, UI_SCALE_MAX = 200;  // percent

// A TOML basic string: quotes, backslashes and control characters escaped.
std::string toml_basic_string(std::string_view utf8) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char ch : utf8) {
        // Where char is signed, a UTF-8 byte of 0x80 or more would be negative, pass the `< 0x20`
        // test below and index HEX out of bounds. As unsigned it falls through to the plain copy.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += HEX[c >> 4];
                    out += HEX[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

// The limit itself is allowed: with a limit of 15, 15 stays and 16 becomes 15.
void at_most(size_t& v, size_t limit) {
    v = std::min(v, limit);
}
void at_most(uint8_t& v, uint8_t limit) {
    v = std::min(v, limit);
}

BootStateParseError key_error(std::string_view key, std::string_view what) {
    return BootStateParseError{"key \"" + std::string(key) + "\" " + std::string(what)};
}

// Reads a non-negative integer key into a word or a byte, range-checked. An absent key is an error
// when it is required and leaves the field as it is otherwise.
template <class T>
std::optional<BootStateParseError> read_count(const toml::table& table, std::string_view key, bool required,
                                              T& into) {
    const toml::node* node = table.get(key);
    // An absent optional key is no error, so the field keeps the default it was constructed with.
    if (node == nullptr) return required ? std::optional{key_error(key, "is missing")} : std::nullopt;
    const auto* integer = node->as_integer();
    if (integer == nullptr) return key_error(key, "is not an integer");
    const int64_t value = integer->get();
    // Tested before the unsigned cast below, which would turn -1 into a huge number and report it
    // as out of range.
    if (value < 0) return key_error(key, "is negative: " + std::to_string(value));
    // For a byte, 255 passes and 256 fails. Where size_t has 64 bits no int64_t can exceed it, so
    // the check matters only for narrower fields.
    if (static_cast<uint64_t>(value) > std::numeric_limits<T>::max()) {
        const std::string_view range =
            std::is_same_v<T, uint8_t> ? "is out of range 0..255: " : "is out of range: ";
        return key_error(key, std::string(range) + std::to_string(value));
    }
    into = static_cast<T>(value);
    return std::nullopt;
}

}  // namespace

// Takes the same rows as required_cursor_key_count() must count: one more would write past the
// array, one fewer would leave an empty name at its end.
const std::array<std::string_view, BOOT_STATE_KEY_COUNT> BOOT_STATE_KEYS = [] {
    std::array<std::string_view, BOOT_STATE_KEY_COUNT> keys{};
    size_t n = 0;
    keys[n++] = LAST_PROJECT_DIR_KEY;
    keys[n++] = ACTIVE_SCREEN_KEY;
    for (const SelectionKey& k : SELECTION_KEYS) keys[n++] = k.key;
    for (const CursorCoordinate& c : CURSOR_COORDINATES)
        if (!c.state_key.empty() && c.key_required) keys[n++] = c.state_key;
    return keys;
}();

std::string encode_boot_state_toml(const BootStateToml& state) {
    std::string out;
    // The parser rejects text that is not valid UTF-8, so one bad byte in the folder name would
    // make the whole file unreadable. The price is that such a name does not read back the same.
    out += std::string(LAST_PROJECT_DIR_KEY) + " = " + toml_basic_string(lossy_utf8(state.last_project_dir)) +
           "\n";
    out += std::string(ACTIVE_SCREEN_KEY) + " = " +
           toml_basic_string(screen_variant_name(state.active_screen)) + "\n";
    for (const SelectionKey& k : SELECTION_KEYS) {
        const uint64_t value = k.word ? static_cast<uint64_t>(state.*k.word) : state.*k.byte;
        out += std::string(k.key) + " = " + std::to_string(value) + "\n";
    }
    for (const CursorCoordinate& c : CURSOR_COORDINATES) {
        // A row without a key is not stored. Optional cursor keys are written like the required
        // ones; key_required matters only when reading.
        if (c.state_key.empty()) continue;
        out += std::string(c.state_key) + " = " +
               std::to_string(coordinate(state.cursors[c.screen], c.axis)) + "\n";
    }
    // An unset option writes no line, and the parser leaves an absent key unset, so "none"
    // survives a round trip.
    if (state.ui_scale_percent)
        out += std::string(UI_SCALE_KEY) + " = " + std::to_string(*state.ui_scale_percent) + "\n";
    if (state.audio_output_device)
        out += std::string(OUTPUT_DEVICE_KEY) + " = " +
               toml_basic_string(lossy_utf8(*state.audio_output_device)) + "\n";
    if (state.audio_input_device)
        out += std::string(INPUT_DEVICE_KEY) + " = " +
               toml_basic_string(lossy_utf8(*state.audio_input_device)) + "\n";
    return out;
}

std::variant<BootStateToml, BootStateParseError> parse_boot_state_toml(std::string_view text) {
    toml::table table;
    try {
        table = toml::parse(text);
    } catch (const toml::parse_error& e) {
        const toml::source_position at = e.source().begin;
        return BootStateParseError{std::string(e.description()) + " at line " + std::to_string(at.line) +
                                   ", column " + std::to_string(at.column)};
    }

    BootStateToml state;
    const toml::node* dir = table.get(LAST_PROJECT_DIR_KEY);
    if (dir == nullptr) return key_error(LAST_PROJECT_DIR_KEY, "is missing");
    const auto* dir_text = dir->as_string();
    if (dir_text == nullptr) return key_error(LAST_PROJECT_DIR_KEY, "is not a string");
    state.last_project_dir = dir_text->get();

    const toml::node* screen = table.get(ACTIVE_SCREEN_KEY);
    if (screen == nullptr) return key_error(ACTIVE_SCREEN_KEY, "is missing");
    const auto* screen_text = screen->as_string();
    if (screen_text == nullptr) return key_error(ACTIVE_SCREEN_KEY, "is not a string");
    const std::optional<ScreenId> id = screen_from_variant_name(screen_text->get());
    // An unknown screen fails the whole parse instead of falling back to the default screen.
    if (!id) return key_error(ACTIVE_SCREEN_KEY, "names no screen: \"" + screen_text->get() + "\"");
    state.active_screen = *id;

    for (const SelectionKey& k : SELECTION_KEYS) {
        // The pointer that is set picks the width checked: active_chain = 300 fails as out of
        // range 0..255, while active_track = 300 is accepted here and lowered to 15 by
        // clamp_boot_state.
        const std::optional<BootStateParseError> error = k.byte != nullptr
                                                             ? read_count(table, k.key, true, state.*k.byte)
                                                             : read_count(table, k.key, true, state.*k.word);
        if (error) return *error;
    }
    for (const CursorCoordinate& c : CURSOR_COORDINATES) {
        if (c.state_key.empty()) continue;
        // read_count stores through the reference that coordinate() gives, so the value lands
        // directly in that screen's cursor.
        const std::optional<BootStateParseError> error =
            read_count(table, c.state_key, c.key_required, coordinate(state.cursors[c.screen], c.axis));
        if (error) return *error;
    }
    // The field is an optional, which read_count can't fill, so the checks are repeated here. A
    // value of 0 passes and becomes 75 when clamped.
    if (const toml::node* scale = table.get(UI_SCALE_KEY)) {
        const auto* integer = scale->as_integer();
        if (integer == nullptr) return key_error(UI_SCALE_KEY, "is not an integer");
        const int64_t value = integer->get();
        if (value < 0 || value > std::numeric_limits<uint8_t>::max())
            return key_error(UI_SCALE_KEY, "is out of range 0..255: " + std::to_string(value));
        state.ui_scale_percent = static_cast<uint8_t>(value);
    }
    for (const auto& [key, field] : {std::pair{OUTPUT_DEVICE_KEY, &BootStateToml::audio_output_device},
                                     std::pair{INPUT_DEVICE_KEY, &BootStateToml::audio_input_device}}) {
        const toml::node* node = table.get(key);
        if (node == nullptr) continue;
        const auto* name = node->as_string();
        if (name == nullptr) return key_error(key, "is not a string");
        state.*field = name->get();
    }
    return state;
}

// Works on its own copy, so the caller's state stays as parsed.
BootStateToml clamp_boot_state(BootStateToml s) {
    at_most(s.active_track, 15);
    at_most(s.active_instrument, 0x3F);
    at_most(s.active_table, 0x3F);
    // Visits the screens by number, which relies on the ScreenId values running from 0 to
    // NUM_SCREENS - 1 without gaps.
    for (int i = 0; i < NUM_SCREENS; ++i) {
        const auto screen = static_cast<ScreenId>(i);
        s.cursors[screen] = held_to_bounds(screen, s.cursors[screen]);
    }
    // An unset scale stays unset; a set one is moved to the nearer end, so 60 becomes 75 and 240
    // becomes 200.
    if (s.ui_scale_percent) s.ui_scale_percent = std::clamp(*s.ui_scale_percent, UI_SCALE_MIN, UI_SCALE_MAX);
    return s;
}

}  // namespace kilnmoth
