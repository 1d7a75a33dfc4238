// Block selection, copy, cut and paste on the grid screens. Cells are read and written through the
// screens' field table, so a pasted cell holds exactly what was copied (an empty cell pastes empty).
#include <string>

#include "state/edit_scope.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

std::string block_size_text(std::size_t rows, std::size_t cols) {
    return std::to_string(rows) + "x" + std::to_string(cols);
}

}  // namespace

void TrackerModel::toggle_block_selection() {
    if (block_selection) {
        end_block_selection();
        return;
    }
    if (!block_grid_shape(active_screen)) {
        status_line = "BLOCKS: SONG, CHAIN, PHRASE AND TABLE SCREENS ONLY";
        return;
    }
    // Only the anchor is fixed here; the other corner is read from the cursor each time, so moving
    // the cursor resizes the block.
    block_selection = BlockSelection{active_screen, cursor_cell(*this)};
}

void TrackerModel::end_block_selection() {
    block_selection.reset();
}

std::optional<BlockRect> TrackerModel::selected_block() const {
    // A selection started on another screen is kept but gives no block here, since its anchor is a
    // cell of that screen's grid.
    if (!block_selection || block_selection->screen != active_screen) return std::nullopt;
    return BlockRect::spanning(block_selection->anchor, cursor_cell(*this));
}

void TrackerModel::copy_block() {
    if (!block_grid_shape(active_screen)) {
        status_line = "COPY: SONG, CHAIN, PHRASE AND TABLE SCREENS ONLY";
        return;
    }
    const CellAt cursor = cursor_cell(*this);
    // With no block selected, the cell under the cursor is copied as a 1x1 block.
    const BlockRect rect = selected_block().value_or(BlockRect::spanning(cursor, cursor));
    ClipboardBlock block{active_screen, rect.left, rect.rows(), rect.cols(), {}};
    block.cells.reserve(rect.rows() * rect.cols());
    for (std::size_t r = rect.top; r <= rect.bottom; ++r) {
        for (std::size_t c = rect.left; c <= rect.right; ++c) {
            const CellAt at{r, c};
            const CellField* field = cell_field(*this, active_screen, at);
            // A position without a field is still pushed, as empty, because ClipboardBlock::at
            // finds cells by row * cols + col.
            block.cells.push_back(field != nullptr ? field->read(*this, at) : std::nullopt);
        }
    }
    clipboard = std::move(block);
    end_block_selection();
    status_line = "COPIED " + block_size_text(rect.rows(), rect.cols()) + " " +
                  std::string(screen_label(active_screen)) + " CELLS";
}

void TrackerModel::cut_block() {
    if (!block_grid_shape(active_screen)) {
        status_line = "CUT: SONG, CHAIN, PHRASE AND TABLE SCREENS ONLY";
        return;
    }
    const CellAt cursor = cursor_cell(*this);
    // Taken before copy_block(), which ends the selection; afterwards only the cursor cell would
    // be left to cut.
    const BlockRect rect = selected_block().value_or(BlockRect::spanning(cursor, cursor));
    // The whole block is copied before anything is cleared: clearing an effect command also resets
    // its value, which would be lost before it was read.
    copy_block();
    const EditScope scope(*this, EditKind::Single, true);
    hex_entry_pending = false;
    for (std::size_t r = rect.top; r <= rect.bottom; ++r) {
        for (std::size_t c = rect.left; c <= rect.right; ++c) {
            const CellAt at{r, c};
            const CellField* field = cell_field(*this, active_screen, at);
            if (field != nullptr && field->clear != nullptr) field->clear(*this, at);
        }
    }
    status_line = "CUT " + block_size_text(rect.rows(), rect.cols()) + " " +
                  std::string(screen_label(active_screen)) + " CELLS";
}

void TrackerModel::paste_block() {
    if (!clipboard) {
        status_line = "PASTE: CLIPBOARD IS EMPTY";
        return;
    }
    const std::optional<GridShape> shape = block_grid_shape(active_screen);
    // A column number means a different field on each screen, so a block pastes only on the screen
    // it came from.
    if (!shape || clipboard->screen != active_screen) {
        status_line = "PASTE REFUSED: " + std::string(screen_label(clipboard->screen)) + " BLOCK ON " +
                      std::string(screen_label(active_screen)) + " SCREEN";
        return;
    }
    const EditScope scope(*this, EditKind::Single, true);
    // A digit typed next starts a new pair instead of completing one begun before the paste.
    hex_entry_pending = false;
    const CellAt cursor = cursor_cell(*this);
    // The song grid pastes at the cursor; the other grids keep the block's own columns.
    const std::size_t left = active_screen == ScreenId::Song ? cursor.col : clipboard->left_col;
    for (std::size_t r = 0; r < clipboard->rows; ++r) {
        for (std::size_t c = 0; c < clipboard->cols; ++c) {
            const CellAt at{cursor.row + r, left + c};
            // The skip matters because the grid records clamp their row: without it, rows past the
            // end would all overwrite the last one. In a grid of 16 rows, a 4-row block pasted at
            // row 14 writes rows 14 and 15 only.
            if (at.row >= shape->rows || at.col >= shape->cols) continue;  // past the grid: dropped
            // Uses store, not enter_cell: entering an effect value would turn an empty slot into
            // an ARP.
            if (const CellField* field = cell_field(*this, active_screen, at))
                field->store(*this, at, clipboard->at(r, c));
        }
    }
    status_line = "PASTED " + block_size_text(clipboard->rows, clipboard->cols) + " " +
                  std::string(screen_label(active_screen)) + " CELLS";
}

}  // namespace kilnmoth
