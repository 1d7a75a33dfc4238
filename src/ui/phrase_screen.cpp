/*
 * Draws one phrase as a block grid, a titled frame with ten columns and nine cells of data per
 * step. The shares become column widths, the layout gives the row height, and from that comes one
 * font size used by both the frame and the cells. The frame is painted first and the cells go into
 * the rectangles it returns. A cell's index is also the cursor's column number, so the order in
 * which the cells are built decides which one the cursor marks.
 */
#include "ui/phrase_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ui/block_grid_frame.h"
#include "ui/grid_cell.h"
#include "ui/grid_cell_text.h"

namespace kilnmoth {

namespace {

// Column widths in ninety-fourths of the body width.
constexpr struct {
    std::string_view label;
    int share;
} PHRASE_COLUMNS[] = {{"STEP", 7}, {"NOTE", 15}, {"VEL", 9}, {"INST", 9}, {"FX1", 10},
                      {"VAL", 8},  {"FX2", 10},  {"VAL", 8}, {"FX3", 10}, {"VAL", 8}};
// The shares above add up to 94, so the columns fill the body exactly. A changed share needs a
// changed total here.
constexpr float SHARES = 94.0f;

struct PhraseCell {
    std::string text;
    bool active;
};

// Cells of one step from NOTE (column cursor 0) to the last VAL (8).
std::array<PhraseCell, 9> phrase_step_cells(const PhraseStep& s) {
    std::array<PhraseCell, 9> cells{{
        {note_cell_text(s.note), s.note.has_value()},
        {byte_cell_text(s.velocity), s.velocity.has_value()},
        {byte_cell_text(s.instrument), s.instrument.has_value()},
    }};
    // Each effect takes two cells after the first three: k = 0 fills 3 and 4, k = 2 fills 7 and 8.
    // Three slots fill the array, so more slots would need a larger one.
    for (std::size_t k = 0; k < FX_SLOTS_PER_ROW; ++k) {
        const FxSlot& fx = s.fx[k];
        cells[3 + 2 * k] = {fx_cell_text(fx), fx.cmd.has_value()};
        // A value left without its command still counts as active unless it is zero.
        cells[4 + 2 * k] = {hex_byte(fx.val), fx.cmd.has_value() || fx.val != 0};
    }
    return cells;
}

}  // namespace

void draw_phrase_screen(Painter& p, const Rect& body, const TrackerModel& model) {
    const ThemeColours th = derive_theme_colours(model.project.theme);
    char title[64];
    std::snprintf(title, sizeof title, "PHRASE %02X   [TRACK T%02zu / CHAIN %02X]", model.active_phrase,
                  model.active_track + 1, model.active_chain);
    std::array<BlockGridColumn, std::size(PHRASE_COLUMNS)> columns{};
    for (std::size_t c = 0; c < columns.size(); ++c)
        columns[c] = {PHRASE_COLUMNS[c].label, body.w * static_cast<float>(PHRASE_COLUMNS[c].share) / SHARES};
    const std::optional<std::size_t> played = played_block_row(model, PlayedRowOf::PhraseStep);
    // The row height is needed before the frame is drawn, because the frame takes the font size as
    // an argument.
    const float row_h = compute_block_grid_layout(body, columns).row_height;
    // The tighter of row height and the width of a nine-share column decides: a 24-high row allows
    // 14.88, a 940-wide body 30.6, so 14.88 is used.
    const float font = std::clamp(std::min(0.62f * row_h, 0.34f * 9.0f / SHARES * body.w), 9.0f, 20.0f);
    const BlockGridLayout l =
        draw_block_grid_frame(p, body, title, columns, model.cursors[ScreenId::Phrase].row, played, font, th);

    const Phrase& phrase = model.project.phrases[model.active_phrase];
    const std::optional<BlockRect> selected = model.selected_block();
    for (std::size_t s = 0; s < ROWS_PER_BLOCK; ++s) {
        const auto cells = phrase_step_cells(phrase[s]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const bool is_note = c == 0;
            // Column 0 of the frame is STEP, hence c + 1. An empty `played` equals no step, so
            // nothing is marked then.
            draw_grid_cell_with_playhead(p, l.cell(s, c + 1), cells[c].text, font,
                                         {.is_cursor = s == model.cursors[ScreenId::Phrase].row &&
                                                       c == model.cursors[ScreenId::Phrase].col,
                                          .is_playhead = is_note && played == s,
                                          .active = cells[c].active,
                                          .is_selected = in_block(selected, {s, c})},
                                         th);
        }
    }
}

}  // namespace kilnmoth
