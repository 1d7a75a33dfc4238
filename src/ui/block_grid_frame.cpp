/*
 * Lays out and paints the grid frame shared by the block screens, and finds which row to mark as
 * playing. Drawing goes through the same layout function that callers can use beforehand, and the
 * layout it returns lets them place value cells exactly on the painted rows. The played row is
 * looked up separately from the model and passed in, so the drawing code knows nothing of tracks
 * or transport.
 */
#include "ui/block_grid_frame.h"

#include <algorithm>
#include <cstdio>

#include "ui/titled_panel.h"

namespace kilnmoth {

// Needs column < column_count, because the width comes from the edge one past the column. The row
// is not checked, so a larger one yields a rectangle below the grid.
Rect BlockGridLayout::cell(std::size_t row, std::size_t column) const {
    const float left = column_edges[column];
    return {left, header_bottom + static_cast<float>(row) * row_height, column_edges[column + 1] - left,
            row_height};
}

BlockGridLayout compute_block_grid_layout(const Rect& body, std::span<const BlockGridColumn> columns) {
    BlockGridLayout l;
    l.header_top = body.y + title_bar_height(body.h);
    l.header_bottom = l.header_top + std::clamp(0.055f * body.h, 20.0f, 32.0f);
    // The 12 unit floor keeps rows legible in a short body, at the price that sixteen of them (192
    // units) may then reach past its bottom.
    l.row_height = std::max((body.bottom() - l.header_bottom) / ROWS_PER_BLOCK, 12.0f);
    // Columns beyond the maximum are dropped, which keeps the closing edge written after the loop
    // inside the array of maximum + 1 entries.
    l.column_count = std::min(columns.size(), MAX_BLOCK_GRID_COLUMNS);
    float x = body.x;
    for (std::size_t c = 0; c < l.column_count; ++c) {
        l.column_edges[c] = x;
        x += columns[c].width;
    }
    l.column_edges[l.column_count] = x;
    return l;
}

BlockGridLayout draw_block_grid_frame(Painter& p, const Rect& body, std::string_view title,
                                      std::span<const BlockGridColumn> columns, std::size_t cursor_row,
                                      std::optional<std::size_t> played_row, float font_size,
                                      const ThemeColours& th) {
    draw_titled_panel(p, body, title, th);
    const BlockGridLayout l = compute_block_grid_layout(body, columns);
    const float heading_size = std::min(font_size, 0.7f * (l.header_bottom - l.header_top));
    const float heading_y = (l.header_top + l.header_bottom) / 2;
    for (std::size_t c = 0; c < l.column_count; ++c) {
        const float centre = (l.column_edges[c] + l.column_edges[c + 1]) / 2;
        p.text({centre, heading_y}, TextAlign::Centre, columns[c].label, heading_size, th[TEXT_MUTED], &body);
    }
    for (std::size_t r = 0; r < ROWS_PER_BLOCK; ++r) {
        const Rect row{body.x, l.header_bottom + static_cast<float>(r) * l.row_height, body.w, l.row_height};
        // The cursor tint replaces the beat shading instead of covering it, so a cursor on row 4
        // shows the tint alone.
        if (r == cursor_row)
            p.rect(row, 0, at_opacity(th[CURSOR], 0.10f));
        else if (r % 4 == 0)
            p.rect(row, 0, th[BEAT_HIGHLIGHT]);
        // An empty played_row compares unequal to every row, so a stopped transport leaves no
        // marker.
        const bool played = played_row == r;
        char label[8];
        std::snprintf(label, sizeof label, "%c%02zX", played ? '>' : ' ', r);
        // Played wins over cursor for the label colour; when both fall on one row, the cursor
        // still shows through the row tint.
        const Colour colour = played ? th[ACCENT] : r == cursor_row ? th[CURSOR] : th[TEXT_MUTED];
        p.text(l.cell(r, 0).centre(), TextAlign::Centre, label, font_size, colour, &body);
    }
    return l;
}

std::optional<std::size_t> played_block_row(const TrackerModel& model, PlayedRowOf which) {
    if (!model.playing) return std::nullopt;
    const std::size_t active = model.active_track % NUM_TRACKS;
    // The table step belongs to the active track alone, so unlike the other two cases there is no
    // fallback to another track.
    if (which == PlayedRowOf::TableStep) {
        const TrackPlayState& track = model.telemetry.track_states[active];
        return track.playing ? std::optional<std::size_t>(track.step % ROWS_PER_BLOCK) : std::nullopt;
    }
    // The marker means "this row of what is shown sounds now", whichever track plays it: the
    // active track when it does, else the lowest-numbered track that does.
    const auto plays_shown = [&](const TrackPlayState& t) {
        return t.playing && (which == PlayedRowOf::ChainRow ? t.chain == model.active_chain
                                                            : t.phrase == model.active_phrase);
    };
    const auto row_of = [&](const TrackPlayState& t) {
        return (which == PlayedRowOf::ChainRow ? t.chain_row : t.step) % ROWS_PER_BLOCK;
    };
    // The active track has to be tested before the scan, or a lower-numbered track playing the
    // same chain or phrase at another row would take the marker.
    if (plays_shown(model.telemetry.track_states[active]))
        return row_of(model.telemetry.track_states[active]);
    for (const TrackPlayState& t : model.telemetry.track_states)
        if (plays_shown(t)) return row_of(t);
    return std::nullopt;
}

}  // namespace kilnmoth
