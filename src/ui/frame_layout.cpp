/*
 * Works from the outside in: margins first, then header, status line and the body left between
 * them, then type sizes, and last the header's columns. The chip and transport are placed from the
 * left, the scope and the columns beside it from the right, and the transport takes what remains.
 */
#include "ui/frame_layout.h"

#include <algorithm>

namespace kilnmoth {

FrameLayout compute_frame_layout(const Rect& panel) {
    FrameLayout l;
    const float mx = std::clamp(0.008f * panel.w, 6.0f, 16.0f);
    const float my = std::clamp(0.008f * panel.h, 6.0f, 14.0f);
    l.inner = panel.shrunk(mx, my);
    const float h = l.inner.h;
    const float w = l.inner.w;
    l.header_height = std::clamp(0.076f * h, 46.0f, 70.0f);
    l.gap = std::clamp(0.008f * h, 4.0f, 10.0f);
    l.header = {l.inner.x, l.inner.y, w, l.header_height};
    // The status line takes one line of text under the body, so every action's answer is in view.
    const float status_h = std::clamp(0.034f * h, 18.0f, 30.0f);
    l.status = {l.inner.x, l.inner.bottom() - status_h, w, status_h};
    l.status_size = std::clamp(0.6f * status_h, 10.0f, 18.0f);
    l.body = Rect::from_corners(l.inner.x, l.inner.y + l.header_height + l.gap, l.inner.right(),
                                l.status.y - l.gap);

    // The smaller of a height and a width share is used, so neither a low nor a narrow window gets
    // an oversized title.
    l.title_size = std::clamp(std::min(0.31f * l.header_height, 0.013f * w), 10.0f, 20.0f);
    l.small_size = std::clamp(0.72f * l.title_size, 8.5f, 14.0f);

    const float chip_top = l.inner.y + 5;
    const float chip_h = l.header.bottom() - 5 - chip_top;
    l.chip = {l.inner.x + 10, chip_top, std::clamp(6.2f * l.title_size, 74.0f, 132.0f), chip_h};
    l.indicator_size = std::clamp(0.24f * chip_h, 7.5f, 10.5f);

    const float xr = l.inner.right() - 10;
    const float available = xr - (l.inner.x + 10);
    l.indicator_w = std::clamp(3.4f * l.indicator_size, 24.0f, 36.0f);
    l.indicator_h = std::clamp(0.46f * (chip_h - 8), 11.0f, 18.0f);
    const float block_w = 2 * l.indicator_w + 3;
    const float block_h = 2 * l.indicator_h + 3;
    l.context_width = std::clamp(10.8f * l.title_size, 140.0f, 205.0f);
    l.bpm_width = std::clamp(5.2f * l.title_size, 68.0f, 100.0f);
    l.transport_left = l.chip.right() + std::clamp(0.014f * available, 10.0f, 22.0f);

    // On a narrow window the scope gives up width first, so that the project name keeps its room
    // beside the tempo instead of running under it.
    constexpr float MIN_TRANSPORT_WIDTH = 80.0f;
    constexpr float MIN_SCOPE_WIDTH = 96.0f;
    // The fixed numbers are the gaps used when the columns are placed below; change both together.
    const float columns_w = 8 + block_w + 14 + l.context_width + 18 + l.bpm_width + 16 + MIN_TRANSPORT_WIDTH;
    float scope_w = std::clamp(0.28f * available, 170.0f, 420.0f);
    // At 640 x 400 points the scope wants about 170 but gets about 118, which leaves the transport
    // exactly its 80. Once the scope is down to 96, the transport gives way instead.
    scope_w = std::max(std::min(scope_w, xr - l.transport_left - columns_w), MIN_SCOPE_WIDTH);
    l.scope = {xr - scope_w, chip_top, scope_w, chip_h};

    // Placed from right to left, each column starting from the one before it, so this order must
    // stay.
    l.indicators = {l.scope.x - 8 - block_w, chip_top + (chip_h - block_h) / 2, block_w, block_h};
    l.context_left = l.indicators.x - 14 - l.context_width;
    l.bpm_left = l.context_left - 18 - l.bpm_width;
    l.transport_width = std::max(l.bpm_left - 16 - l.transport_left, 0.0f);  // clipped, never overlapping

    // The two shares add up to 1, which sets the lines equally far above and below the chip's
    // middle.
    l.line1_y = chip_top + 0.26f * chip_h;
    l.line2_y = chip_top + 0.74f * chip_h;
    return l;
}

}  // namespace kilnmoth
