// Block selection and the clipboard of the grid screens (Song, Chain, Phrase, Table).
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "project/screen_id.h"
#include "state/cell_fields.h"

namespace kilnmoth {

// A rectangle of cells, corners included.
struct BlockRect {
    std::size_t top = 0, left = 0, bottom = 0, right = 0;

    static BlockRect spanning(CellAt a, CellAt b) {
        return {std::min(a.row, b.row), std::min(a.col, b.col), std::max(a.row, b.row),
                std::max(a.col, b.col)};
    }
    std::size_t rows() const { return bottom - top + 1; }
    std::size_t cols() const { return right - left + 1; }
    bool contains(CellAt c) const {
        return c.row >= top && c.row <= bottom && c.col >= left && c.col <= right;
    }
    bool operator==(const BlockRect&) const = default;
};

// Whether a cell lies in the selection shown (none: no cell does).
inline bool in_block(const std::optional<BlockRect>& block, CellAt c) {
    return block && block->contains(c);
}

// A selection runs from its anchor to the cursor of the screen it was started on.
struct BlockSelection {
    ScreenId screen = ScreenId::Song;
    CellAt anchor;
};

// Copied cells, row by row, with the screen and the first column they came from.
struct ClipboardBlock {
    ScreenId screen = ScreenId::Song;
    std::size_t left_col = 0;
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::vector<OptByte> cells;

    const OptByte& at(std::size_t row, std::size_t col) const { return cells[row * cols + col]; }
};

}  // namespace kilnmoth
