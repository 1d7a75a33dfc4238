/*
 * Multiplies positions and lengths by one factor before handing each drawing call to the painter
 * underneath, and passes colours, alignment and strings on unchanged. Measuring also divides the
 * result back, so callers stay in points throughout.
 */
#include "ui/scaled_painter.h"

namespace kilnmoth {

void ScaledPainter::rect(const Rect& r, float radius, Colour fill, float border_width, Colour border) {
    pixels_.rect(scaled(r), radius * scale_, fill, border_width * scale_, border);
}

void ScaledPainter::line(Vec2 a, Vec2 b, float width, Colour colour) {
    pixels_.line(a * scale_, b * scale_, width * scale_, colour);
}

void ScaledPainter::path(std::span<const Vec2> points, float width, Colour colour) {
    // Clearing keeps the capacity, so repeated paths append without allocating again.
    points_.clear();
    for (const Vec2 p : points) points_.push_back(p * scale_);
    pixels_.path(points_, width * scale_, colour);
}

void ScaledPainter::circle(Vec2 centre, float radius, Colour colour, float stroke_width) {
    pixels_.circle(centre * scale_, radius * scale_, colour, stroke_width * scale_);
}

void ScaledPainter::text(Vec2 at, TextAlign align, std::string_view text, float size, Colour colour,
                         const Rect* clip) {
    if (clip == nullptr) {
        pixels_.text(at * scale_, align, text, size * scale_, colour, nullptr);
        return;
    }
    const Rect c = scaled(*clip);
    pixels_.text(at * scale_, align, text, size * scale_, colour, &c);
}

Vec2 ScaledPainter::measure_text(std::string_view text, float size) {
    // At scale 2, size 10 is measured as 20, and a width of 90 returns as 45.
    const Vec2 m = pixels_.measure_text(text, size * scale_);
    return {m.x / scale_, m.y / scale_};
}

}  // namespace kilnmoth
