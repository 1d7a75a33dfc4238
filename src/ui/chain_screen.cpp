/*
 * Draws the active chain as a three-column grid: row label, phrase and transpose. Column widths
 * and font size are derived from the body first, then the shared frame is painted, and the value
 * cells go on top using the layout it returns. Cursor, selection and played row are all read from
 * the model, and nothing is written back.
 */
#include "ui/chain_screen.h"

#include <algorithm>
#include <cstdio>

#include "ui/block_grid_frame.h"
#include "ui/grid_cell.h"
#include "ui/grid_cell_text.h"

namespace kilnmoth {

void draw_chain_screen(Painter& p, const Rect& body, const TrackerModel& model) {
    const ThemeColours th = derive_theme_colours(model.project.theme);
    char title[48];
    std::snprintf(title, sizeof title, "CHAIN %02X   [TRACK T%02zu]", model.active_chain,
                  model.active_track + 1);
    // The two value columns share the width beside the row labels, however wide the body is.
    const float row_width = std::clamp(0.12f * body.w, 60.0f, 120.0f);
    // A body 800 wide gives 96 for the labels and 352 for each value column. Below 280 the
    // minimums (60 + 2 x 110) no longer fit and the columns run past the right edge.
    const float value_width = std::max((body.w - row_width) / 2, 110.0f);
    const BlockGridColumn columns[] = {
        {"ROW", row_width},
        {"PHRASE", value_width},
        {"TRANSPOSE", value_width},
    };
    const std::optional<std::size_t> played = played_block_row(model, PlayedRowOf::ChainRow);
    // The font depends on the row height and the frame needs the font, so the layout is computed
    // once here and again, with the same result, while the frame is drawn.
    const float row_h = compute_block_grid_layout(body, columns).row_height;
    const float font = std::clamp(0.62f * row_h, 10.0f, 22.0f);
    const BlockGridLayout l =
        draw_block_grid_frame(p, body, title, columns, model.cursors[ScreenId::Chain].row, played, font, th);

    const Chain& chain = model.project.chains[model.active_chain];
    const std::optional<BlockRect> selected = model.selected_block();
    for (std::size_t r = 0; r < ROWS_PER_BLOCK; ++r) {
        const ChainRow& row = chain[r];
        const bool cursor_row = r == model.cursors[ScreenId::Chain].row;
        // Cursor and selection count value columns from 0, whereas the layout has the row labels
        // there, so value column 0 is drawn in layout column 1. Only the phrase cell carries the
        // playhead.
        draw_grid_cell_with_playhead(p, l.cell(r, 1), byte_cell_text(row.phrase), font,
                                     {.is_cursor = cursor_row && model.cursors[ScreenId::Chain].col == 0,
                                      .is_playhead = played == r,
                                      .active = row.phrase.has_value(),
                                      .is_selected = in_block(selected, {r, 0})},
                                     th);
        // A negative transpose shows as its two's complement: -1 reads FF.
        draw_grid_cell_with_playhead(p, l.cell(r, 2), hex_byte(static_cast<uint8_t>(row.transpose)), font,
                                     {.is_cursor = cursor_row && model.cursors[ScreenId::Chain].col == 1,
                                      .is_playhead = false,
                                      .active = row.transpose != 0,
                                      .is_selected = in_block(selected, {r, 1})},
                                     th);
    }
}

}  // namespace kilnmoth
