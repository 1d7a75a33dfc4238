// The animated start-up splash: a handheld drawn in line art, the wordmark and the version, all a
// function of the elapsed time t. Complete at about 2.4 s, faded out at 5.1 s.
#pragma once

#include "project/project_records.h"
#include "ui/painter.h"

namespace kilnmoth {

inline constexpr float SPLASH_DURATION_S = 5.1f;

float splash_scale(const Rect& area);            // k: design units (320 x 240 grid) to points
float splash_fade(float t);                      // 1 until 4.75 s, then down to 0 at 5.1 s
Rgb splash_colour(const Rgb& background);        // light lines on a dark background, or dark on light
Colour splash_colour_at(const Rgb& c, float a);  // premultiplied, alpha round(clamp(a) * 255)

void draw_splash_screen(Painter& painter, const Rect& area, const Rgb& background, float t, const Rgb& c,
                        float f);

}  // namespace kilnmoth
