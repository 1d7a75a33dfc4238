// The effect lists: the active track's insert rack (TrackFx) and the send buses with the master
// limiter (GlobalFx), each byte shown with its decoded reading and the telemetry's peaks.
#pragma once

#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

void draw_track_fx_screen(Painter& painter, const Rect& body, const TrackerModel& model);
void draw_global_fx_screen(Painter& painter, const Rect& body, const TrackerModel& model);

}  // namespace kilnmoth
