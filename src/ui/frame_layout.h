// Geometry of the tracker frame: margins, header, body and the header's columns, all clamped
// proportions of the window so one layout serves a handheld and a desktop monitor.
#pragma once

#include "ui/painter.h"

namespace kilnmoth {

struct FrameLayout {
    Rect inner;
    float header_height = 0;
    float gap = 0;
    Rect header;
    Rect body;
    Rect status;               // the status line along the bottom, on every screen
    float status_size = 0;     // its text size
    float title_size = 0;      // F
    float small_size = 0;      // S
    float indicator_size = 0;  // I
    Rect chip;
    Rect scope;
    Rect indicators;  // the 2 x 2 block of modifier boxes
    float indicator_w = 0, indicator_h = 0;
    float context_left = 0, context_width = 0;
    float bpm_left = 0, bpm_width = 0;
    float transport_left = 0, transport_width = 0;
    float line1_y = 0, line2_y = 0;  // vertical centres of the two lines of every column
};

FrameLayout compute_frame_layout(const Rect& panel);

}  // namespace kilnmoth
