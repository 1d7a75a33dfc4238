// The texts of grid cells: two upper-case hex digits per byte, "--" for an empty byte, notes as
// "C-4 30" or "OFF(80)", effect commands by their three-letter names.
#pragma once

#include <string>

#include "project/project_records.h"

namespace kilnmoth {

std::string byte_cell_text(OptByte b);            // "3C", or "--" when empty
std::string note_cell_text(OptByte note);         // "C#5 3D", "OFF(80)", or "--- --" when empty
std::string fx_cell_text(const FxSlot& fx);       // "VOL 02" (name and command byte), or "---"
std::string fx_name_cell_text(const FxSlot& fx);  // "VOL", or "---"

}  // namespace kilnmoth
