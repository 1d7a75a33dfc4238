// The Song screen: 32 rows x 16 tracks of chain numbers, a header band with each track's name
// (mute and solo), its level meter, and the playheads of the tracks that play.
#pragma once

#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

void draw_song_screen(Painter& painter, const Rect& body, const TrackerModel& model);  // UI thread

}  // namespace kilnmoth
