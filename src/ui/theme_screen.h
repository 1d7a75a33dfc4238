// The Theme screen: the eight palette colours as R, G and B bytes with a swatch each, and a reset row.
#pragma once

#include "state/tracker_model.h"
#include "ui/painter.h"

namespace kilnmoth {

struct ThemeScreenLayout {
    Rect body;
    float first_row_top = 0;
    float row_height = 0;  // clamp((body bottom - first row top) / 10, 24, 52)
    float text_size = 0;   // clamp(0.5 row height, 10, 20)

    Rect row(int i) const;
    Rect channel_cell(int i, int channel) const;  // channel 0 R, 1 G, 2 B
    Rect swatch(int i) const;
    Rect reset_cell() const;  // row 8
};

ThemeScreenLayout compute_theme_screen_layout(const Rect& body);

void draw_theme_screen(Painter& painter, const Rect& body, const TrackerModel& model);

}  // namespace kilnmoth
