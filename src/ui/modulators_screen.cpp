#include "ui/modulators_screen.h"

#include <algorithm>
#include <cstdio>

#include "ui/grid_cell.h"
#include "ui/theme_colours.h"
#include "ui/titled_panel.h"

namespace kilnmoth {

void draw_modulators_screen(Painter& p, const Rect& body, const TrackerModel& model) {
    const ThemeColours th = derive_theme_colours(model.project.theme);
    char title[32];
    std::snprintf(title, sizeof title, "MODULATORS [INST %02X]", model.active_instrument);
    const float top = draw_titled_panel(p, body, title, th) + 8;
    const float rh = std::clamp((body.bottom() - top) / 6, 28.0f, 64.0f);
    const float size = std::clamp(0.44f * rh, 10.0f, 20.0f);
    const float cw = body.w / 6;
    const auto cell = [&](int row, int col) {
        return Rect{body.x + static_cast<float>(col) * cw, top + static_cast<float>(row) * rh, cw, rh};
    };

    p.text(cell(0, 0).centre(), TextAlign::Centre, "MODULATOR", size, th[TEXT_MUTED]);
    for (int c = 0; c < MODULATOR_BYTES; ++c)
        p.text(cell(0, c + 1).centre(), TextAlign::Centre, MODULATOR_COLUMN_NAMES[c], size, th[TEXT_MUTED]);

    const InstrumentSlot& inst = model.current_instrument();
    for (int m = 0; m < NUM_MODULATORS; ++m) {
        const bool cursor_row = model.mod_cursor_row == static_cast<std::size_t>(m);
        const Rect name = cell(m + 1, 0);
        p.text(name.centre(), TextAlign::Centre, MODULATOR_GROUP_NAMES[m], size,
               cursor_row ? th[CURSOR] : th[TEXT_PRIMARY], &name);
        for (int c = 0; c < MODULATOR_BYTES; ++c)
            draw_grid_cell_with_playhead(
                p, cell(m + 1, c + 1).shrunk(2, 2), hex_byte(inst.modulators[m][c]), size,
                {.is_cursor = cursor_row && model.mod_cursor_col == static_cast<std::size_t>(c),
                 .is_playhead = false,
                 .active = true},
                th);
    }
}

}  // namespace kilnmoth
