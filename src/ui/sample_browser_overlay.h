// The sample browser dialog over the instrument screen: the current folder's entries in a window
// of eleven rows that follows the selection.
#pragma once

#include <cstddef>
#include <string>

#include "input/key_table.h"
#include "state/tracker_model.h"
#include "ui/painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

inline constexpr std::size_t SAMPLE_BROWSER_ROWS = 11;

// First entry shown: 0 while everything fits or the selection is in the first eleven, otherwise
// the selection sits on the last row (never past the end of the list).
std::size_t sample_browser_window_start(std::size_t count, std::size_t selection);

// "SAMPLE BROWSER [INST 00 SLOT 03]: " for a sampler, "SAMPLE BROWSER [INST 01 TOM L PAD 05]: " for a
// drum kit: the title names what a confirmed file fills.
std::string sample_browser_title(const TrackerModel& model);

void draw_sample_browser_overlay(Painter& painter, const Rect& body, const TrackerModel& model,
                                 const ThemeColours& theme, const KeyTable& keys = default_key_table());

}  // namespace kilnmoth
