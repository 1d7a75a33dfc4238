/*
 * Draws the active table as a grid of nine equal columns. Each row is first turned into eight text
 * cells, the frame helper draws title, labels and the played row, and the cells are then placed
 * with the layout it returns.
 */
#include "ui/table_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "ui/block_grid_frame.h"
#include "ui/grid_cell.h"
#include "ui/grid_cell_text.h"

namespace kilnmoth {

namespace {

constexpr std::array<std::string_view, 9> TABLE_COLUMN_LABELS = {"ROW", "TSP", "VEL", "FX1", "VAL",
                                                                 "FX2", "VAL", "FX3", "VAL"};

struct TableCell {
    std::string text;
    bool active;
};

// Cells of one row from TSP (column cursor 0) to the last VAL (7).
std::array<TableCell, 8> table_row_cells(const TableRow& row) {
    // The cast wraps a negative transpose into a byte, so -1 becomes 255. Zero counts as inactive.
    std::array<TableCell, 8> cells{{
        {hex_byte(static_cast<uint8_t>(row.transpose)), row.transpose != 0},
        {byte_cell_text(row.velocity), row.velocity.has_value()},
    }};
    // Slot k fills cells 2 + 2k and 3 + 2k, so the third ends at cell 7, the last one. The value
    // is active only with a command, whatever number it holds.
    for (std::size_t k = 0; k < FX_SLOTS_PER_ROW; ++k) {
        const FxSlot& fx = row.fx[k];
        cells[2 + 2 * k] = {fx_name_cell_text(fx), fx.cmd.has_value()};
        cells[3 + 2 * k] = {hex_byte(fx.val), fx.cmd.has_value()};
    }
    return cells;
}

}  // namespace

void draw_table_screen(Painter& p, const Rect& body, const TrackerModel& model) {
    const ThemeColours th = derive_theme_colours(model.project.theme);
    char title[32];
    std::snprintf(title, sizeof title, "TABLE %02X", model.active_table);
    std::array<BlockGridColumn, TABLE_COLUMN_LABELS.size()> columns{};
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c] = {TABLE_COLUMN_LABELS[c], body.w / 9.0f};
    const std::optional<std::size_t> played = played_block_row(model, PlayedRowOf::TableStep);
    // The font depends on the row height and the frame needs the font, so the layout is computed
    // once beforehand just for that height.
    const float row_h = compute_block_grid_layout(body, columns).row_height;
    const float font = std::clamp(std::min(0.62f * row_h, 0.32f * body.w / 9.0f), 9.0f, 20.0f);
    const BlockGridLayout l =
        draw_block_grid_frame(p, body, title, columns, model.cursors[ScreenId::Table].row, played, font, th);

    const Table& table = model.project.tables[model.active_table % NUM_INSTRUMENTS];
    const std::optional<BlockRect> selected = model.selected_block();
    for (std::size_t r = 0; r < ROWS_PER_BLOCK; ++r) {
        const auto cells = table_row_cells(table[r]);
        // Layout column 0 holds the row label, hence c + 1; cursor and selection count from TSP as
        // 0.
        for (std::size_t c = 0; c < cells.size(); ++c)
            draw_grid_cell_with_playhead(p, l.cell(r, c + 1), cells[c].text, font,
                                         {.is_cursor = r == model.cursors[ScreenId::Table].row &&
                                                       c == model.cursors[ScreenId::Table].col,
                                          .is_playhead = false,
                                          .active = cells[c].active,
                                          .is_selected = in_block(selected, {r, c})},
                                         th);
    }
}

}  // namespace kilnmoth
