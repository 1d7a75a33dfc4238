// Each screen's cursor, and the one table of its coordinates: which screen, which axis, how far it
// reaches and which key keeps it in the state file. Navigation, cell access, undo's move to the
// changed cell and the state file all read CURSOR_COORDINATES, so a new cursor coordinate is one row there.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "project/screen_id.h"

namespace kilnmoth {

// Where a screen's cursor is. List screens use the row only; the Song and Mixer screens' column is
// the track, the Phrase screen's row its step.
struct ScreenCursor {
    std::size_t row = 0;
    std::size_t col = 0;
    bool operator==(const ScreenCursor&) const = default;
};

enum class CursorAxis : uint8_t { Row, Col };

constexpr std::size_t& coordinate(ScreenCursor& c, CursorAxis axis) {
    return axis == CursorAxis::Row ? c.row : c.col;
}
constexpr std::size_t coordinate(const ScreenCursor& c, CursorAxis axis) {
    return axis == CursorAxis::Row ? c.row : c.col;
}

// One cursor per screen, indexed by the screen.
struct ScreenCursors {
    std::array<ScreenCursor, NUM_SCREENS> by_screen{};
    constexpr ScreenCursor& operator[](ScreenId s) { return by_screen[static_cast<std::size_t>(s)]; }
    constexpr const ScreenCursor& operator[](ScreenId s) const {
        return by_screen[static_cast<std::size_t>(s)];
    }
    bool operator==(const ScreenCursors&) const = default;
};

// The last index each cursor coordinate reaches (inclusive).
inline constexpr std::size_t MAPPING_ROW_MAX = 36;  // profile, 31 key actions, 4 fixed, RESET ALL KEYS
inline constexpr std::size_t PROJECT_ROW_MAX = 18;
inline constexpr std::size_t THEME_ROW_MAX = 8;  // row 8 is "RESET DEFAULT PALETTE"
inline constexpr std::size_t THEME_COL_MAX = 2;  // R, G, B
inline constexpr std::size_t MIXER_TRACK_MAX = 15;
inline constexpr std::size_t MIXER_ROW_MAX = 5;
inline constexpr std::size_t SONG_ROW_MAX = 31;
inline constexpr std::size_t SONG_TRACK_MAX = 15;
inline constexpr std::size_t CHAIN_ROW_MAX = 15;
inline constexpr std::size_t CHAIN_COL_MAX = 1;
inline constexpr std::size_t PHRASE_STEP_MAX = 15;
inline constexpr std::size_t PHRASE_COL_MAX = 8;
inline constexpr std::size_t INST_ROW_MAX = 14;
inline constexpr std::size_t TABLE_ROW_MAX = 15;
inline constexpr std::size_t TABLE_COL_MAX = 7;
inline constexpr std::size_t TRACK_FX_ROW_MAX = 11;
inline constexpr std::size_t GLOBAL_FX_ROW_MAX = 11;
inline constexpr std::size_t MOD_ROW_MAX = 3;
inline constexpr std::size_t MOD_COL_MAX = 4;

struct CursorCoordinate {
    ScreenId screen;
    CursorAxis axis;
    std::size_t max;  // the cursor saturates here; the state file's value is held to it
    // Its key in the state file; empty: not kept across runs.
    std::string_view state_key;
    // Whether a state file without the key is refused. A coordinate added later reads a missing
    // key as 0, so the files of earlier versions still load.
    bool key_required = true;
};

// In the state file's key order. A coordinate no row names stays 0 (the Instrument screen's sideways
// keys step the instrument, the track-effect screen's the track).
inline constexpr std::array<CursorCoordinate, 19> CURSOR_COORDINATES = {{
    {ScreenId::Song, CursorAxis::Row, SONG_ROW_MAX, "song_cursor_row"},
    {ScreenId::Song, CursorAxis::Col, SONG_TRACK_MAX, "song_cursor_track"},
    {ScreenId::Chain, CursorAxis::Row, CHAIN_ROW_MAX, "chain_cursor_row"},
    {ScreenId::Chain, CursorAxis::Col, CHAIN_COL_MAX, "chain_cursor_col"},
    {ScreenId::Phrase, CursorAxis::Row, PHRASE_STEP_MAX, "phrase_cursor_step"},
    {ScreenId::Phrase, CursorAxis::Col, PHRASE_COL_MAX, "phrase_cursor_col"},
    {ScreenId::Instrument, CursorAxis::Row, INST_ROW_MAX, "inst_cursor_row"},
    {ScreenId::Modulators, CursorAxis::Row, MOD_ROW_MAX, "mod_cursor_row"},
    {ScreenId::Modulators, CursorAxis::Col, MOD_COL_MAX, "mod_cursor_col"},
    {ScreenId::Table, CursorAxis::Row, TABLE_ROW_MAX, "table_cursor_row"},
    {ScreenId::Table, CursorAxis::Col, TABLE_COL_MAX, "table_cursor_col"},
    {ScreenId::Mixer, CursorAxis::Col, MIXER_TRACK_MAX, "mixer_cursor_track"},
    {ScreenId::Mixer, CursorAxis::Row, MIXER_ROW_MAX, "mixer_cursor_row"},
    {ScreenId::TrackFx, CursorAxis::Row, TRACK_FX_ROW_MAX, "track_fx_cursor_row"},
    {ScreenId::GlobalFx, CursorAxis::Row, GLOBAL_FX_ROW_MAX, "global_fx_cursor_row"},
    {ScreenId::Project, CursorAxis::Row, PROJECT_ROW_MAX, "project_cursor_row"},
    {ScreenId::Theme, CursorAxis::Row, THEME_ROW_MAX, "theme_cursor_row"},
    {ScreenId::Theme, CursorAxis::Col, THEME_COL_MAX, "theme_cursor_col"},
    {ScreenId::Mapping, CursorAxis::Row, MAPPING_ROW_MAX, "", false},  // each run starts at the profile row
}};

// How far one coordinate of a screen's cursor reaches: 0 where the table names none.
constexpr std::size_t cursor_max(ScreenId screen, CursorAxis axis) {
    for (const CursorCoordinate& c : CURSOR_COORDINATES)
        if (c.screen == screen && c.axis == axis) return c.max;
    return 0;
}

// The cursor with each coordinate held to its screen's bounds.
constexpr ScreenCursor held_to_bounds(ScreenId screen, ScreenCursor c) {
    return {std::min(c.row, cursor_max(screen, CursorAxis::Row)),
            std::min(c.col, cursor_max(screen, CursorAxis::Col))};
}

// How many cursor keys every state file has.
constexpr std::size_t required_cursor_key_count() {
    std::size_t n = 0;
    for (const CursorCoordinate& c : CURSOR_COORDINATES) n += !c.state_key.empty() && c.key_required ? 1 : 0;
    return n;
}

// Copies the coordinates the state file keeps, and only those.
constexpr void copy_kept_cursors(const ScreenCursors& from, ScreenCursors& to) {
    for (const CursorCoordinate& c : CURSOR_COORDINATES)
        if (!c.state_key.empty()) coordinate(to[c.screen], c.axis) = coordinate(from[c.screen], c.axis);
}

}  // namespace kilnmoth
