// The fifteen rows of the instrument screen's list: the shared rows of every engine with the four
// engine-specific parameter rows, or the drum page of the selected pad.
#pragma once

#include <array>

#include "state/tracker_model.h"
#include "ui/param_list.h"

namespace kilnmoth {

inline constexpr std::size_t INSTRUMENT_ROWS = 15;

bool mic_recording(const TrackerModel& model);  // a microphone take is being recorded now

std::array<ParamListRow, INSTRUMENT_ROWS> instrument_rows(const TrackerModel& model);

}  // namespace kilnmoth
