// The Project screen: the project-wide settings and actions as a list, with the project browser and
// the delete confirmation drawn over it while they are open.
#pragma once

#include <string_view>

#include "input/key_table.h"
#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

inline constexpr std::size_t PROJECT_BROWSER_ROWS = 8;

// `audio_status` is the audio bridge's status line, shown on the buffer row; `keys` name the keys in
// the browser's hints.
void draw_project_screen(Painter& painter, const Rect& body, const TrackerModel& model,
                         std::string_view audio_status, const KeyTable& keys = default_key_table());

void draw_project_browser_overlay(Painter& painter, const Rect& body, const TrackerModel& model,
                                  const KeyTable& keys = default_key_table());
void draw_delete_confirm_overlay(Painter& painter, const Rect& body, const TrackerModel& model);

}  // namespace kilnmoth
