// The one-line progress bar `kilnmoth --export` draws on stderr when stderr is a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace kilnmoth {

// "\rEXPORT [#########-----------]  42%  0:12.3": a carriage return, a 30-cell bar, the percent
// (at most 99 until the end) and the rendered audio time as minutes:seconds.tenths.
std::string export_progress_bar_line(uint64_t frames_done, uint64_t frames_expected);

}  // namespace kilnmoth
