/*
 * Draws the song grid from the model, keeping nothing between frames. song_layout first fixes how
 * many rows fit and which of them are in view around the cursor, then derives the sizes, and the
 * drawing helpers read that one SongLayout so that headers, rows, lines and cells agree. Painting
 * goes from back to front: panel, track headers, row bands, lines, then the cells on top.
 */
#include "ui/song_screen.h"

#include <algorithm>
#include <cstdio>

#include "ui/grid_cell.h"
#include "ui/grid_cell_text.h"

namespace kilnmoth {

namespace {

// Rows no lower than this keep the cells' digits at the grid's legible floor.
constexpr float MIN_ROW_HEIGHT = GRID_TEXT_FLOOR / 0.74f;

struct SongLayout {
    Rect body;
    float header_height;    // hb
    std::size_t first_row;  // the rows shown when not all 32 fit
    std::size_t visible_rows;
    float row_height;
    float label_width;   // lw
    float column_width;  // cw
    float cell_font;
    float header_font;

    float header_bottom() const { return body.y + header_height; }
    float column_left(std::size_t t) const {
        return body.x + label_width + static_cast<float>(t) * column_width;
    }
    // Top of song row r, which must be one of the rows shown.
    float row_top(std::size_t r) const {
        // The subtraction is unsigned, so a row above first_row would wrap to a huge offset
        // instead of a negative one.
        return header_bottom() + static_cast<float>(r - first_row) * row_height;
    }
    std::size_t end_row() const { return first_row + visible_rows; }
};

SongLayout song_layout(const Rect& body, std::size_t cursor_row) {
    SongLayout l;
    l.body = body;
    // The header takes one of 33 equal parts, enlarged by 18 percent: a body 660 high gives 20 *
    // 1.18 = 23.6.
    l.header_height = std::clamp(body.h / 33.0f * 1.18f, 18.0f, 36.0f);
    const float rows_height = std::max(body.h - l.header_height, 1.0f);
    l.visible_rows = song_rows_that_fit(rows_height);
    l.first_row = song_window_start(cursor_row, l.visible_rows);
    // Dividing by the number of rows shown stretches them to fill the body with no gap below.
    l.row_height = rows_height / static_cast<float>(l.visible_rows);
    l.label_width = std::clamp(0.045f * body.w, 38.0f, 74.0f);
    l.column_width = std::max(body.w - l.label_width, 16.0f) / NUM_TRACKS;
    // The tighter of column width and row height sets the size, before the limits apply.
    l.cell_font = std::clamp(std::min(0.34f * l.column_width, 0.74f * l.row_height), GRID_TEXT_FLOOR, 24.0f);
    l.header_font = std::clamp(std::min(0.66f * l.header_height, 0.31f * l.column_width), 8.5f, 22.0f);
    return l;
}

// The track's name in the header: mute wins over solo.
void draw_track_header(Painter& p, const SongLayout& l, std::size_t t, const TrackerModel& model,
                       const ThemeColours& th) {
    const float x0 = l.column_left(t);
    const float cw = l.column_width;
    const float bottom = l.header_bottom();
    const bool cursor_track = t == model.cursors[ScreenId::Song].col;
    if (cursor_track) {
        p.rect(Rect::from_corners(x0 + 1, l.body.y + 1, x0 + cw - 1, bottom - 1), 1,
               at_opacity(th[CURSOR], 0.18f));
        p.rect({x0 + 1, l.body.y + 1, cw - 2, 2.5f}, 0, th[CURSOR]);
    }
    // The peak is held between 0 and 1 so that the meter cannot outgrow its column.
    const float level = std::clamp(model.telemetry.track_peaks[t], 0.0f, 1.0f);
    if (level > 0.01f)
        p.rect(Rect::from_corners(x0 + 2, bottom - 3, x0 + 2 + level * (cw - 4), bottom - 1), 0, th[SCOPE]);

    const ChannelStrip& strip = model.project.mixer[t];
    const char prefix = strip.mute ? 'M' : strip.solo ? 'S' : 'T';
    // The cursor colour comes after mute and solo, so a muted track under the cursor still reads
    // as muted; the tint and top bar mark the cursor there.
    const Colour colour = strip.mute     ? th[TEXT_MUTED]
                          : strip.solo   ? th[ACCENT]
                          : cursor_track ? th[CURSOR]
                                         : th[TEXT_PRIMARY];
    char label[8];
    std::snprintf(label, sizeof label, "%c%02zu", prefix, t + 1);
    p.text({x0 + cw / 2, l.body.y + l.header_height / 2}, TextAlign::Centre, label, l.header_font, colour,
           &l.body);
}

void draw_rows(Painter& p, const SongLayout& l, const TrackerModel& model, const ThemeColours& th) {
    // r is the row's number in the song, not in the window, so the four-row pattern scrolls with
    // the content.
    for (std::size_t r = l.first_row; r < l.end_row(); ++r) {
        const Rect row{l.body.x, l.row_top(r), l.body.w, l.row_height};
        const bool cursor_row = r == model.cursors[ScreenId::Song].row;
        if (cursor_row)
            p.rect(row, 0, at_opacity(th[CURSOR], 0.10f));
        else if (r % 4 == 0)
            p.rect(row, 0, th[BEAT_HIGHLIGHT]);
        const Colour colour = cursor_row ? th[CURSOR] : r % 4 == 0 ? th[TEXT_PRIMARY] : th[TEXT_MUTED];
        p.text({l.body.x + l.label_width / 2, row.centre().y}, TextAlign::Centre,
               hex_byte(static_cast<uint8_t>(r)), l.cell_font, colour, &l.body);
    }
}

void draw_lines(Painter& p, const SongLayout& l, const ThemeColours& th) {
    const Rect& b = l.body;
    // Starts one row down because the top edge of the first row shown is the header border, drawn
    // after this loop.
    for (std::size_t r = l.first_row + 1; r < l.end_row(); ++r)
        if (r % 4 == 0) p.line({b.x, l.row_top(r)}, {b.right(), l.row_top(r)}, 1, th.grid_line);
    p.line({b.x, l.header_bottom()}, {b.right(), l.header_bottom()}, 1, th.border);
    p.line({b.x + l.label_width, b.y}, {b.x + l.label_width, b.bottom()}, 1, th.border);
    // Column 0 is skipped since its left edge is the label divider.
    for (std::size_t k = 1; k < NUM_TRACKS; ++k) {
        const float x = l.column_left(k);
        p.line({x, b.y}, {x, b.bottom()}, 1, k % 4 == 0 ? th.border : th.grid_line);
    }
}

}  // namespace

std::size_t song_rows_that_fit(float rows_height) {
    // Rounds down to whole groups of four: room for 23 rows gives 20. At least four are shown,
    // however low the body.
    const auto fit = static_cast<std::size_t>(rows_height / MIN_ROW_HEIGHT);
    return std::clamp<std::size_t>(fit / 4 * 4, 4, SONG_ROWS);
}

std::size_t song_window_start(std::size_t cursor_row, std::size_t visible_rows) {
    if (visible_rows >= SONG_ROWS) return 0;
    const int centred = static_cast<int>(cursor_row) - static_cast<int>(visible_rows) / 2;
    // Adding 2 before the division rounds to the nearest multiple of four. With 16 rows visible,
    // cursor row 17 gives 9, then 11 / 4 * 4 = 8; cursor row 31 gives 24, which the next line
    // limits to 16 so that the window ends at the last row.
    const auto aligned = static_cast<std::size_t>((std::max(centred, 0) + 2) / 4 * 4);
    return std::min<std::size_t>(aligned, SONG_ROWS - visible_rows);
}

void draw_song_screen(Painter& p, const Rect& body, const TrackerModel& model) {
    const ThemeColours th = derive_theme_colours(model.project.theme);
    const SongLayout l = song_layout(body, model.cursors[ScreenId::Song].row);
    p.rect(body, 2, th.panel_tint, 1, th.border);
    p.rect({body.x, body.y, body.w, l.header_height}, 2, th[PANEL]);
    p.text({body.x + l.label_width / 2, body.y + l.header_height / 2}, TextAlign::Centre, "ROW",
           l.header_font, th[TEXT_MUTED], &body);
    for (std::size_t t = 0; t < NUM_TRACKS; ++t) draw_track_header(p, l, t, model, th);
    draw_rows(p, l, model, th);
    draw_lines(p, l, th);

    const std::optional<BlockRect> selected = model.selected_block();
    for (std::size_t r = l.first_row; r < l.end_row(); ++r) {
        for (std::size_t t = 0; t < NUM_TRACKS; ++t) {
            const OptByte chain = model.project.song_chains[r][t];
            // Each track has its own play position, so playheads may stand on different rows; one
            // shows only while both model.playing and the track's own flag are set.
            const TrackPlayState& play = model.telemetry.track_states[t];
            const Rect cell{l.column_left(t), l.row_top(r), l.column_width, l.row_height};
            draw_grid_cell_with_playhead(p, cell, byte_cell_text(chain), l.cell_font,
                                         {.is_cursor = r == model.cursors[ScreenId::Song].row &&
                                                       t == model.cursors[ScreenId::Song].col,
                                          .is_playhead = model.playing && play.playing && play.song_row == r,
                                          .active = chain.has_value(),
                                          .is_selected = in_block(selected, {r, t})},
                                         th);
        }
    }
}

}  // namespace kilnmoth
