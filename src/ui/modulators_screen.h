// The Modulators screen: the active instrument's two envelopes and two LFOs, five bytes each.
#pragma once

#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

void draw_modulators_screen(Painter& painter, const Rect& body, const TrackerModel& model);

}  // namespace kilnmoth
