/*
 * Turns optional bytes into grid cell text, with dashes for an empty one.
 */
#include "ui/grid_cell_text.h"

namespace kilnmoth {

std::string byte_cell_text(OptByte b) {
    return b ? hex_byte(*b) : "--";
}

std::string note_cell_text(OptByte note) {
    return note ? format_note(*note) : "--- --";
}

// The name comes from the low four bits: 12 hex prints VOL 12.
std::string fx_cell_text(const FxSlot& fx) {
    return fx.cmd ? std::string(FX_COMMAND_NAMES[*fx.cmd % 16]) + " " + hex_byte(*fx.cmd) : "---";
}

std::string fx_name_cell_text(const FxSlot& fx) {
    return fx.cmd ? std::string(FX_COMMAND_NAMES[*fx.cmd % 16]) : "---";
}

}  // namespace kilnmoth
