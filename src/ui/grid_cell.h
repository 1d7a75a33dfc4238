// The one cell painter behind every value on the grid and list screens: a cursor cell (cyan, its
// text scrolling as a marquee when too long), a playhead cell (amber frame) or a plain cell (its
// text cut with "..." when too long).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

// The smallest text size at which the grids' hex digits stay legible: a grid drops rows or
// columns, and scrolls, before its cells would need smaller text.
inline constexpr float GRID_TEXT_FLOOR = 10.0f;

// How one cell is drawn. New per-cell marks (a block selection, say) belong here as further flags.
struct GridCellFlags {
    bool is_cursor = false;    // under the cursor: cyan fill, white border (amber when also playing)
    bool is_playhead = false;  // being played now: amber tint and border
    bool active = true;        // holds a value; false draws the text dimmed
    bool is_selected = false;  // in the block selection: CURSOR at 0.18 beneath the cell's own style
};

// Seconds since the Unix epoch, with fraction: the marquee's clock, so every scrolling cell moves
// in step and restarts identically after a redraw.
double wall_clock_seconds();

// Paints one cell. `font_size` is the monospace text size. A scrolling cursor cell asks the painter
// for a repaint at its next visible change (at 30 fps while it moves, at the end of a hold).
void draw_grid_cell_with_playhead(Painter& painter, const Rect& cell, std::string_view text, float font_size,
                                  GridCellFlags flags, const ThemeColours& theme,
                                  double wall_seconds = wall_clock_seconds());

// The marquee of a cursor cell whose text overflows its space by `overflow` points: holds 1 s,
// scrolls at 45 pt/s (taking at least 1 s), holds 1 s at the end, then jumps back.
struct MarqueePosition {
    float offset = 0;         // points the text is moved left
    int next_change_ms = 33;  // when the offset next changes
};
MarqueePosition marquee_position(float overflow, double wall_seconds);

// The longest prefix of `text` (whole UTF-8 characters, at least one) that, followed by "...",
// fits in `width` points; none when not even one character does.
std::optional<std::string> truncate_with_ellipsis(Painter& painter, std::string_view text, float font_size,
                                                  float width);

}  // namespace kilnmoth
