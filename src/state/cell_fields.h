// Every editable field of every screen, described once: how to read it, how to store a byte or an
// empty cell, which rule keeps an entered byte in range, what clearing and tapping EDIT do. Cell
// editing, the block clipboard and clone all go through this table instead of switching over
// screens and columns themselves.
#pragma once

#include <cstddef>
#include <optional>

#include "project/project_records.h"
#include "project/screen_id.h"

namespace kilnmoth {

class TrackerModel;

// A cell of a screen: its row and column as the screen's cursor counts them. The Mixer's column is
// the track; list screens without columns use column 0. The record is the screen's selection
// (active chain, phrase, table, instrument or track).
struct CellAt {
    std::size_t row = 0;
    std::size_t col = 0;
    bool operator==(const CellAt&) const = default;
};

struct CellField {
    OptByte (*read)(const TrackerModel&, CellAt);
    // Puts back exactly this byte, or an empty cell, with no entry rule: what paste and undo need.
    // An always-present field ignores an empty value.
    void (*store)(TrackerModel&, CellAt, OptByte);
    // A typed or stepped byte: keeps it in the field's range (or refuses it). Null stores it as is.
    void (*enter)(TrackerModel&, CellAt, uint8_t) = nullptr;
    // Empties the cell or returns it to its default. Null: nothing here can be cleared.
    void (*clear)(TrackerModel&, CellAt) = nullptr;
    // EDIT alone: fills an empty cell with a sensible value. Null: nothing to fill.
    void (*tap)(TrackerModel&, CellAt) = nullptr;
};

// The field of a screen's cell; none where the cell holds no value (Mapping, the Project action
// rows, the Theme reset row). The Instrument screen's drum page has fields of its own.
const CellField* cell_field(const TrackerModel& m, ScreenId screen, CellAt at);

// The active screen's cursor, each coordinate held to its bound.
CellAt cursor_cell(const TrackerModel& m);

// A typed or stepped byte through the field's entry rule.
void enter_cell(TrackerModel& m, const CellField& field, CellAt at, uint8_t v);

// Rows and columns of the block screens (Song, Chain, Phrase, Table); none for the list screens.
struct GridShape {
    std::size_t rows = 0;
    std::size_t cols = 0;
};
std::optional<GridShape> block_grid_shape(ScreenId screen);

}  // namespace kilnmoth
