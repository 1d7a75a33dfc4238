// The Instrument screen: the active instrument's fifteen rows (or the drum page of its kit), the
// side panel of its engine, and the sample browser over it while that is open.
#pragma once

#include "input/key_table.h"
#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

// `keys` names the user's keys in the footer and the browser.
void draw_instrument_screen(Painter& painter, const Rect& body, const TrackerModel& model,
                            const KeyTable& keys = default_key_table());  // UI thread

}  // namespace kilnmoth
