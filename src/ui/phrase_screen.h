// The Phrase screen: the sixteen steps of the active phrase: note, velocity, instrument and three
// effect commands with their values.
#pragma once

#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

void draw_phrase_screen(Painter& painter, const Rect& body, const TrackerModel& model);  // UI thread

}  // namespace kilnmoth
