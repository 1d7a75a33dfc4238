/*
 * Lays the active instrument's modulators out as a grid with a heading row, a row per modulator
 * and a legend underneath. The cell texts are made before the grid is drawn, because one text size
 * is chosen to suit them all. The steps depend on each other: the panel gives the grid's top, the
 * grid gives the column widths, and the widths give the text size.
 */
#include "ui/modulators_screen.h"

#include <algorithm>
#include <cstdio>

#include "ui/fitted_text.h"
#include "ui/grid_cell.h"
#include "ui/modulator_readings.h"
#include "ui/theme_colours.h"
#include "ui/titled_panel.h"

namespace kilnmoth {

namespace {

constexpr float LABEL_SHARE = 0.17f;  // of the body width; the five value columns share the rest
constexpr float LABEL_PAD = 12.0f;    // room left beside a label in its column
constexpr float CELL_INSET = 2.0f;
constexpr float CELL_TEXT_ROOM = 18.0f;  // the cell painter's insets and padding around its text
constexpr float TEXT_FLOOR = 9.0f;

// Row 0 holds the headings and column 0 the labels, so byte c of modulator m sits at cell(m + 1, c
// + 1). The fields have no defaults: set all four before calling cell().
struct ModulatorGrid {
    float top, row_height, label_width, value_width;
    Rect cell(const Rect& body, int row, int col) const {
        const float x = col == 0 ? body.x : body.x + label_width + static_cast<float>(col - 1) * value_width;
        return {x, top + static_cast<float>(row) * row_height, col == 0 ? label_width : value_width,
                row_height};
    }
};

// The largest size up to `size` at which every label and cell text fits its column.
float fitting_size(Painter& p, const ModulatorGrid& g,
                   const std::array<std::array<std::string, MODULATOR_BYTES>, NUM_MODULATORS>& cells,
                   float size) {
    // Each call starts from the size the last one returned, so the most demanding text decides the
    // result for the whole grid.
    for (std::string_view label : MODULATOR_GROUP_NAMES)
        size = size_to_fit(p, label, size, g.label_width - LABEL_PAD, TEXT_FLOOR);
    size = size_to_fit(p, "MODULATOR", size, g.label_width - LABEL_PAD, TEXT_FLOOR);
    for (const auto& row : cells)
        for (const std::string& text : row)
            size = size_to_fit(p, text, size, g.value_width - CELL_TEXT_ROOM, TEXT_FLOOR);
    return size;
}

}  // namespace

void draw_modulators_screen(Painter& p, const Rect& body, const TrackerModel& model) {
    const ThemeColours th = derive_theme_colours(model.project.theme);
    char title[32];
    std::snprintf(title, sizeof title, "MODULATORS [INST %02X]", model.active_instrument);
    const float top = draw_titled_panel(p, body, title, th) + 8;
    ModulatorGrid g;
    g.top = top;
    // A height of 360 gives rows of 60 and a starting text size of 0.44 x 60 = 26.4, clamped to
    // 20. Above 576 the rows stop growing at 96; below 168 they stay 28 high and the last ones
    // reach past the body.
    g.row_height = std::clamp((body.bottom() - top) / 6, 28.0f, 96.0f);  // heading, four rows, legend
    g.label_width = LABEL_SHARE * body.w;
    g.value_width = (body.w - g.label_width) / MODULATOR_BYTES;

    const InstrumentSlot& inst = model.current_instrument();
    std::array<std::array<std::string, MODULATOR_BYTES>, NUM_MODULATORS> cells;
    for (int m = 0; m < NUM_MODULATORS; ++m)
        cells[m] = modulator_cell_texts(inst.modulators[m], m, inst.engine);
    const float size = fitting_size(p, g, cells, std::clamp(0.44f * g.row_height, 10.0f, 20.0f));

    const Rect heading = g.cell(body, 0, 0);
    p.text(heading.centre(), TextAlign::Centre, "MODULATOR", size, th[TEXT_MUTED], &heading);
    for (int c = 0; c < MODULATOR_BYTES; ++c) {
        const Rect r = g.cell(body, 0, c + 1);
        p.text(r.centre(), TextAlign::Centre, MODULATOR_COLUMN_NAMES[c], size, th[TEXT_MUTED], &r);
    }
    for (int m = 0; m < NUM_MODULATORS; ++m) {
        const bool cursor_row = model.cursors[ScreenId::Modulators].row == static_cast<std::size_t>(m);
        const Rect name = g.cell(body, m + 1, 0);
        p.text(name.centre(), TextAlign::Centre, MODULATOR_GROUP_NAMES[m], size,
               cursor_row ? th[CURSOR] : th[TEXT_PRIMARY], &name);
        for (int c = 0; c < MODULATOR_BYTES; ++c)
            draw_grid_cell_with_playhead(
                p, g.cell(body, m + 1, c + 1).shrunk(CELL_INSET, CELL_INSET), cells[m][c], size,
                {.is_cursor =
                     cursor_row && model.cursors[ScreenId::Modulators].col == static_cast<std::size_t>(c),
                 .is_playhead = false,
                 .active = true},
                th);
    }
    // What the destination bytes mean for this instrument's engine.
    const Rect legend = Rect::from_corners(body.x + 14, g.cell(body, 5, 0).y, body.right() - 14,
                                           std::min(g.cell(body, 5, 0).bottom(), body.bottom() - 2));
    // The legend's row is trimmed to the body, so a low panel can leave it little or no height.
    // Under 11.25, 0.8 of the height is less than TEXT_FLOOR and the legend is left out: a height
    // of 10 gives 8.
    const float legend_size = std::min(size, 0.8f * legend.h);
    if (legend_size >= TEXT_FLOOR)
        p.text({legend.x, legend.centre().y}, TextAlign::LeftCentre,
               fitted_text(p, modulator_destination_legend(inst.engine), legend_size, legend.w), legend_size,
               th[TEXT_MUTED], &legend);
}

}  // namespace kilnmoth
