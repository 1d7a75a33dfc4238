// What the modulator bytes mean, printed beside them on the Modulators screen: where a modulator
// goes ("02 (CUTOFF)"), how much ("60 (+38%)") and its shape, times and trigger.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "project/project_records.h"

namespace kilnmoth {

// The destination's name for an instrument of `engine`: AMP, CUTOFF, PITCH, PAN, and the engine
// inputs X and Y by what they drive on that engine; "OFF" for a byte that routes nowhere.
std::string_view modulator_destination_name(uint8_t destination, uint8_t engine);

// The five cells of modulator group `group` (0 ENV 1 .. 3 LFO 2), each "{:02} ({reading})".
std::array<std::string, MODULATOR_BYTES> modulator_cell_texts(const ModulatorGroup& bytes, int group,
                                                              uint8_t engine);

// The destination codes and their names for `engine`, for the screen's legend.
std::string modulator_destination_legend(uint8_t engine);

}  // namespace kilnmoth
