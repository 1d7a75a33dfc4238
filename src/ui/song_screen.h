// The Song screen: 32 rows x 16 tracks of chain numbers (fewer rows, scrolling, on a low window), a header
// band with each track's name (mute and solo), its level meter, and the playheads of the tracks that play.
#pragma once

#include <cstddef>

#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

void draw_song_screen(Painter& painter, const Rect& body, const TrackerModel& model);  // UI thread

// When the body is too low for 32 rows at a legible size, fewer are shown (whole beat groups of
// four) and the window scrolls with the cursor, which it keeps near its middle.
std::size_t song_rows_that_fit(float rows_height);
std::size_t song_window_start(std::size_t cursor_row, std::size_t visible_rows);

}  // namespace kilnmoth
