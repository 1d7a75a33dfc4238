// How many pixels a point of the frame's layout takes. The layout is built for windows from
// 640 x 400 to about 1280 x 800 points; a larger window draws everything larger rather than
// spreading small text over a wide screen, and the user's UI scale multiplies on top.
#pragma once

#include <cstdint>

#include "ui/painter.h"

namespace kilnmoth {

inline constexpr float REFERENCE_WINDOW_W = 1280.0f;  // drawn at the display's own scale up to this
inline constexpr float REFERENCE_WINDOW_H = 800.0f;
inline constexpr float SMALLEST_LAYOUT_W = 640.0f;  // the layout never gets fewer points than this
inline constexpr float SMALLEST_LAYOUT_H = 400.0f;

// `user_percent` is the UI scale in use (the user's, or the display's when none is chosen);
// `display_percent` the display's DPI over 96, which sets how large the reference window is in pixels.
float frame_scale(float window_w, float window_h, uint8_t user_percent, uint8_t display_percent);

}  // namespace kilnmoth
