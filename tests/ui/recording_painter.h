// A painter that keeps every primitive, so screen tests check texts, colours and rectangles without a GPU.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/painter.h"

namespace kilnmoth {

struct DrawnRect {
    Rect r;
    float radius;
    Colour fill;
    float border_width;
    Colour border;
};
// Owns its text and clip: the view and the pointer passed to text() need not outlive the call. An
// empty clip means that the text was drawn unclipped.
struct DrawnText {
    Vec2 at;
    TextAlign align;
    std::string text;
    float size;
    Colour colour;
    std::optional<Rect> clip;
};
// Serves both path() and line(); a line has exactly two points.
struct DrawnPath {
    std::vector<Vec2> points;
    float width;
    Colour colour;
};
struct DrawnCircle {
    Vec2 centre;
    float radius;
    Colour colour;
    float stroke;
};

// Each kind of primitive goes to its own vector in call order, so the order between kinds, such as
// a rectangle under a text, is lost. Nothing is ever cleared; use a new painter for each frame to
// be checked.
class RecordingPainter : public Painter {
  public:
    // Monospace: every glyph is 0.6 em wide.
    static constexpr float GLYPH_WIDTH_EM = 0.6f;

    void rect(const Rect& r, float radius, Colour fill, float border_width, Colour border) override {
        rects.push_back({r, radius, fill, border_width, border});
    }
    // Kept apart from paths, so a test that counts paths does not see single lines.
    void line(Vec2 a, Vec2 b, float width, Colour colour) override {
        lines.push_back({{a, b}, width, colour});
    }
    void path(std::span<const Vec2> points, float width, Colour colour) override {
        paths.push_back({{points.begin(), points.end()}, width, colour});
    }
    void circle(Vec2 centre, float radius, Colour colour, float stroke) override {
        circles.push_back({centre, radius, colour, stroke});
    }
    void text(Vec2 at, TextAlign align, std::string_view t, float size, Colour colour,
              const Rect* clip) override {
        texts.push_back(
            {at, align, std::string(t), size, colour, clip ? std::optional<Rect>(*clip) : std::nullopt});
    }
    // Counts chars, not glyphs: four ASCII letters at size 10 measure 24 by 10, and a multi-byte
    // UTF-8 character counts once per byte.
    Vec2 measure_text(std::string_view t, float size) override {
        return {GLYPH_WIDTH_EM * size * static_cast<float>(t.size()), size};
    }
    void request_repaint_after_ms(int ms) override { repaint_requests.push_back(ms); }

    // Returns the first exact match, or null. The pointer goes into texts, so drawing more text
    // may invalidate it.
    const DrawnText* find_text(std::string_view t) const {
        for (const DrawnText& d : texts)
            if (d.text == t) return &d;
        return nullptr;
    }
    // Repaint requests are left out, since they draw nothing.
    size_t primitive_count() const {
        return rects.size() + lines.size() + paths.size() + circles.size() + texts.size();
    }

    std::vector<DrawnRect> rects;
    std::vector<DrawnPath> lines;
    std::vector<DrawnPath> paths;
    std::vector<DrawnCircle> circles;
    std::vector<DrawnText> texts;
    std::vector<int> repaint_requests;
};

}  // namespace kilnmoth
