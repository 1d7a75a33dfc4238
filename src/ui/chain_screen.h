// The Chain screen: the sixteen rows of the active chain, a phrase and a transpose each.
#pragma once

#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

void draw_chain_screen(Painter& painter, const Rect& body, const TrackerModel& model);  // UI thread

}  // namespace kilnmoth
