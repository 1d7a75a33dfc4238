/*
 * Draws the palette editor inside a titled panel: a row for each theme colour with its label,
 * three hex channel cells and a swatch, then a reset row. The draw function computes one layout
 * from the body rectangle and takes its row, cell and swatch rectangles from that, so they line
 * up. The model is only read: its cursor picks the highlighted cell, and its palette supplies both
 * the bytes shown and the drawing colours.
 */
#include "ui/theme_screen.h"

#include <algorithm>
#include <cstdio>

#include "ui/grid_cell.h"
#include "ui/theme_colours.h"
#include "ui/titled_panel.h"

namespace kilnmoth {

namespace {

constexpr int RESET_ROW = NUM_THEME_COLOURS;
constexpr char CHANNEL_NAMES[3] = {'R', 'G', 'B'};

}  // namespace

Rect ThemeScreenLayout::row(int i) const {
    return {body.x, first_row_top + static_cast<float>(i) * row_height, body.w, row_height};
}

// With body.x 0 and a width of 1000 the cells start at 340, 480 and 620, each 140 wide, so they
// touch side by side.
Rect ThemeScreenLayout::channel_cell(int i, int channel) const {
    const Rect r = row(i);
    return {body.x + (0.34f + 0.14f * static_cast<float>(channel)) * body.w, r.y + 2, 0.14f * body.w,
            r.h - 4};
}

Rect ThemeScreenLayout::swatch(int i) const {
    const Rect r = row(i);
    return {channel_cell(i, 2).right() + 16, r.y + 4, 0.18f * body.w, r.h - 8};
}

Rect ThemeScreenLayout::reset_cell() const {
    const Rect r = row(RESET_ROW);
    return Rect::from_corners(body.x + 16, r.y + 2, body.right() - 16, r.bottom() - 2);
}

ThemeScreenLayout compute_theme_screen_layout(const Rect& body) {
    ThemeScreenLayout l;
    l.body = body;
    l.first_row_top = body.y + title_bar_height(body.h) + 6;
    // A body 400 high at y 0 has a 32-point title bar, so the first row starts at 38, rows are
    // 36.2 high and the text size is 18.1.
    l.row_height = std::clamp((body.bottom() - l.first_row_top) / 10, 24.0f, 52.0f);
    l.text_size = std::clamp(0.5f * l.row_height, 10.0f, 20.0f);
    return l;
}

void draw_theme_screen(Painter& p, const Rect& body, const TrackerModel& model) {
    // Read afresh every frame, so an edit shows on the next one.
    const ThemeColours th = derive_theme_colours(model.project.theme);
    draw_titled_panel(p, body, "THEME RGB CUSTOMIZER", th);
    const ThemeScreenLayout l = compute_theme_screen_layout(body);
    const auto cursor_at = [&](int row, int col) {
        return model.cursors[ScreenId::Theme].row == static_cast<std::size_t>(row) &&
               model.cursors[ScreenId::Theme].col == static_cast<std::size_t>(col);
    };

    for (int i = 0; i < NUM_THEME_COLOURS; ++i) {
        const Rect r = l.row(i);
        const bool cursor_row = model.cursors[ScreenId::Theme].row == static_cast<std::size_t>(i);
        if (cursor_row) p.rect(r, 0, at_opacity(th[CURSOR], 0.10f));
        p.text({body.x + 16, r.centre().y}, TextAlign::LeftCentre, THEME_COLOUR_LABELS[i], l.text_size,
               cursor_row ? th[CURSOR] : th[TEXT_PRIMARY]);
        const Rgb& rgb = model.project.theme.rgb[i];
        for (int c = 0; c < 3; ++c) {
            char text[8];
            std::snprintf(text, sizeof text, "%c:%02X", CHANNEL_NAMES[c], rgb[c]);
            draw_grid_cell_with_playhead(p, l.channel_cell(i, c), text, l.text_size,
                                         {.is_cursor = cursor_at(i, c), .is_playhead = false, .active = true},
                                         th);
        }
        p.rect(l.swatch(i), 3, opaque(rgb), 1, th[TEXT_PRIMARY]);
    }
    // The reset cell is alone on its row, so it lights up on the cursor's row whatever the column.
    draw_grid_cell_with_playhead(
        p, l.reset_cell(), "RESET DEFAULT PALETTE", l.text_size,
        {.is_cursor = model.cursors[ScreenId::Theme].row == static_cast<std::size_t>(RESET_ROW),
         .is_playhead = false,
         .active = true},
        th);
}

}  // namespace kilnmoth
