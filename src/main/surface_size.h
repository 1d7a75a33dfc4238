// The surface size the window last configured, and when a frame may be drawn into it.
#pragma once

namespace kilnmoth {

struct SurfaceSize {
    int width = 0;
    int height = 0;

    // A resize to w x h: stored only when both are non-zero (a minimised window reports 0 x 0 and
    // keeps its previous configuration). True when the surface must be configured again.
    bool accept(int w, int h) {
        if (w <= 0 || h <= 0) return false;
        width = w;
        height = h;
        return true;
    }
};

// A frame is drawn only into a configured surface of a window that is visible and not 0 x 0 now.
constexpr bool can_render_frame(const SurfaceSize& configured, int drawable_w, int drawable_h,
                                bool minimised) {
    return configured.width > 0 && configured.height > 0 && drawable_w > 0 && drawable_h > 0 && !minimised;
}

}  // namespace kilnmoth
