// "state.toml": which project was open last and where the user was in it. A flat table: the
// required keys in a fixed order, then the optional keys of later versions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "project/screen_cursor.h"
#include "project/screen_id.h"

namespace kilnmoth {

struct BootStateToml {
    std::string last_project_dir;  // base folder joined with the project's folder name
    ScreenId active_screen = ScreenId::Song;
    size_t active_track = 0;
    uint8_t active_chain = 0;
    uint8_t active_phrase = 0;
    uint8_t active_instrument = 0;
    uint8_t active_table = 0;
    // Each screen's cursor; the state file keeps the coordinates the cursor table names a key for.
    ScreenCursors cursors;
    // Optional, after the required keys (files written before it existed have none): how large the
    // frame is drawn, in percent; none follows the display.
    std::optional<uint8_t> ui_scale_percent;
    // Optional too: the audio output and input devices by name; none (or absent) is the default.
    std::optional<std::string> audio_output_device;
    std::optional<std::string> audio_input_device;
    bool operator==(const BootStateToml&) const = default;
};

// The keys every state file has: the folder, the screen, the five selections and the required
// cursor keys of the cursor table.
inline constexpr int BOOT_STATE_KEY_COUNT = 7 + static_cast<int>(required_cursor_key_count());

// Those keys in file order.
extern const std::array<std::string_view, BOOT_STATE_KEY_COUNT> BOOT_STATE_KEYS;

struct BootStateParseError {
    std::string description;  // the parser's text, or which key is missing or bad
};

// One "key = value" line per key in file order. Text that is not valid UTF-8 is written with
// U+FFFD in place of the bad bytes (TOML files are UTF-8).
std::string encode_boot_state_toml(const BootStateToml& state);

// Rejects a syntax error, a missing required key, a value of the wrong type (floats included), a
// negative or too large value and an unknown screen name. Other keys are ignored.
std::variant<BootStateToml, BootStateParseError> parse_boot_state_toml(std::string_view text);

// The values a restore puts into the model: each selection and cursor held to its bounds
// (active chain and phrase need none; any non-zero chain column becomes 1).
BootStateToml clamp_boot_state(BootStateToml state);

}  // namespace kilnmoth
