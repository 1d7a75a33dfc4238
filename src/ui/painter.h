// The drawing seam between screen drawers and the GPU: four primitives, text measurement and a
// repaint request. Real: imgui_painter.cpp over Dear ImGui draw lists; tests: RecordingPainter.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

namespace kilnmoth {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
    bool operator==(const Vec2&) const = default;
};

inline float distance(Vec2 a, Vec2 b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

struct Rect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    float left() const { return x; }
    float top() const { return y; }
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    Rect shrunk(float dx, float dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
    static Rect from_corners(float x0, float y0, float x1, float y1) { return {x0, y0, x1 - x0, y1 - y0}; }
    bool operator==(const Rect&) const = default;
};

// Premultiplied-alpha colour, 8 bits per channel.
struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Colour&) const = default;
};

enum class TextAlign { LeftTop, LeftCentre, Centre, RightCentre, LeftBottom };

class Painter {
  public:
    virtual ~Painter() = default;
    // Filled rounded rectangle; a border of border_width > 0 is drawn inside the rectangle.
    virtual void rect(const Rect& r, float radius, Colour fill, float border_width = 0.0f,
                      Colour border = {}) = 0;
    virtual void line(Vec2 a, Vec2 b, float width, Colour colour) = 0;
    virtual void path(std::span<const Vec2> points, float width, Colour colour) = 0;  // open path
    // Filled disc when stroke_width is 0, otherwise an outline of that width.
    virtual void circle(Vec2 centre, float radius, Colour colour, float stroke_width = 0.0f) = 0;
    // One line of monospace text of the given size, placed at `at` by its alignment, clipped to `clip`.
    virtual void text(Vec2 at, TextAlign align, std::string_view text, float size, Colour colour,
                      const Rect* clip = nullptr) = 0;
    virtual Vec2 measure_text(std::string_view text, float size) = 0;
    virtual void request_repaint_after_ms(int ms) = 0;  // 0: immediately
};

}  // namespace kilnmoth
