#include "ui/frame_scale.h"

#include <algorithm>

namespace kilnmoth {

float frame_scale(float window_w, float window_h, uint8_t user_percent, uint8_t display_percent) {
    const float user = static_cast<float>(std::max<uint8_t>(user_percent, 1)) / 100.0f;
    const float display = static_cast<float>(std::max<uint8_t>(display_percent, 1)) / 100.0f;
    // A window larger than the reference (in the display's pixels) draws proportionally larger.
    const float fit = std::max(
        1.0f, std::min(window_w / (REFERENCE_WINDOW_W * display), window_h / (REFERENCE_WINDOW_H * display)));
    // Never so large that the layout gets fewer points than the smallest window it is built for.
    const float largest =
        std::max(std::min(window_w / SMALLEST_LAYOUT_W, window_h / SMALLEST_LAYOUT_H), 0.5f);
    return std::min(user * fit, largest);
}

}  // namespace kilnmoth
