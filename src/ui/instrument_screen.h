// The Instrument screen: the active instrument's fifteen rows (or the drum page of its kit), the
// side panel of its engine, and the sample browser over it while that is open.
#pragma once

#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

void draw_instrument_screen(Painter& painter, const Rect& body, const TrackerModel& model);  // UI thread

}  // namespace kilnmoth
