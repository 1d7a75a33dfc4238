// The Table screen: the sixteen rows of the active table: transpose, velocity and three effect
// commands with their values. Only the row label marks the played row.
#pragma once

#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

void draw_table_screen(Painter& painter, const Rect& body, const TrackerModel& model);  // UI thread

}  // namespace kilnmoth
