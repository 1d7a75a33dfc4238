// The frame's one status line, under the body on every screen: the newest of the model's messages,
// and an error in red for as long as it stands (a failed save until a save works; any other error
// until its message is written again by a later action).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "state/tracker_model.h"
#include "ui/painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

inline constexpr Colour ERROR_RED{255, 85, 85, 255};

struct StatusMessage {
    std::string_view text;
    bool error = false;
};

// "SAVE ERR: ...", "MIC REC ERR: ...", "RESTORE FALLBACK (...)": what failed comes before "ERR:".
bool is_error_message(std::string_view text);

// The failed save when there is one; else the newest error among the status, activity and
// instrument messages; else the newest of them.
StatusMessage status_message(const TrackerModel& model);

void draw_status_line(Painter& painter, const Rect& band, float text_size, const ThemeColours& theme,
                      const TrackerModel& model);

// "REC 00:03": minutes and seconds of a microphone take.
std::string recording_clock(std::chrono::steady_clock::duration elapsed);

}  // namespace kilnmoth
