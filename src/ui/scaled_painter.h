// A painter that draws everything `scale` times larger: the screens lay themselves out in points of
// a logical window (the real one divided by the scale) and this turns points into pixels.
#pragma once

#include <vector>

#include "ui/painter.h"

namespace kilnmoth {

class ScaledPainter : public Painter {
  public:
    ScaledPainter(Painter& pixels, float scale) : pixels_(pixels), scale_(scale) {}

    void rect(const Rect& r, float radius, Colour fill, float border_width, Colour border) override;
    void line(Vec2 a, Vec2 b, float width, Colour colour) override;
    void path(std::span<const Vec2> points, float width, Colour colour) override;
    void circle(Vec2 centre, float radius, Colour colour, float stroke_width) override;
    void text(Vec2 at, TextAlign align, std::string_view text, float size, Colour colour,
              const Rect* clip) override;
    Vec2 measure_text(std::string_view text, float size) override;
    void request_repaint_after_ms(int ms) override { pixels_.request_repaint_after_ms(ms); }

  private:
    Rect scaled(const Rect& r) const { return {r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_}; }

    Painter& pixels_;
    float scale_;
    std::vector<Vec2> points_;  // reused by path(): the scope draws two 128-point paths a frame
};

}  // namespace kilnmoth
