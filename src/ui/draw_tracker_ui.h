// One complete frame of the window: the splash while it shows, otherwise the tracker frame with the
// active screen and, while SHIFT is held, the screen map. Keeps no state between frames.
#pragma once

#include <chrono>
#include <string_view>

#include "input/input_view.h"
#include "state/tracker_model.h"
#include "ui/painter.h"
#include "ui/tracker_frame.h"

namespace kilnmoth {

// UI thread. `window` is the whole window panel in pixels; the frame is drawn at the model's UI
// scale, larger on windows above the reference size (frame_scale.h). `now` times the splash.
void draw_tracker_ui(Painter& painter, const Rect& window, const TrackerModel& model, const InputView& input,
                     std::string_view audio_status, std::chrono::steady_clock::time_point now);

// The body of the active screen. The per-screen drawers plug in here.
void draw_active_screen(Painter& painter, const Rect& body, const TrackerModel& model,
                        const ThemeColours& theme, std::string_view audio_status,
                        const InputView& input = {});

}  // namespace kilnmoth
