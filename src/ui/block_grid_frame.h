// What the Chain, Phrase and Table screens share: the titled panel, a row of column headings and
// sixteen rows with their beat shading, cursor tint and row labels (">07" on the played row).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "state/tracker_model.h"
#include "ui/painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

inline constexpr std::size_t MAX_BLOCK_GRID_COLUMNS = 10;

struct BlockGridColumn {
    std::string_view label;
    float width;
};

struct BlockGridLayout {
    float header_top = 0, header_bottom = 0;
    float row_height = 0;  // max((body bottom - header bottom) / 16, 12)
    std::array<float, MAX_BLOCK_GRID_COLUMNS + 1> column_edges{};  // left edges, then the last right edge
    std::size_t column_count = 0;

    Rect cell(std::size_t row, std::size_t column) const;
};

// Rows 0..15 of the body, below the title bar and the heading row. Column 0 holds the row labels.
BlockGridLayout compute_block_grid_layout(const Rect& body, std::span<const BlockGridColumn> columns);

// Draws everything but the value cells. `played_row` is the row the engine plays now, if any.
BlockGridLayout draw_block_grid_frame(Painter& painter, const Rect& body, std::string_view title,
                                      std::span<const BlockGridColumn> columns, std::size_t cursor_row,
                                      std::optional<std::size_t> played_row, float font_size,
                                      const ThemeColours& theme);

// The row played now while the transport runs: in the shown chain or phrase, the chain_row or step
// of the track that plays it (the active track first, else the lowest-numbered one); on the Table
// screen, the active track's step.
enum class PlayedRowOf { ChainRow, PhraseStep, TableStep };
std::optional<std::size_t> played_block_row(const TrackerModel& model, PlayedRowOf which);

}  // namespace kilnmoth
