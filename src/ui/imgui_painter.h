// Painter over Dear ImGui draw lists. The monospace font is baked at a ladder of pixel sizes (ImGui
// 1.86 has no dynamic fonts, and text drawn far below its atlas size aliases), and each text is drawn
// from the nearest baked size at or above the one asked for.
#pragma once

#include <string>
#include <vector>

#include "ui/painter.h"

struct ImDrawList;
struct ImFont;

namespace kilnmoth {

class MonospaceFontSet {
  public:
    // UI thread, before the GPU back end builds the atlas. Returns the font file used, or
    // "built-in" when neither JetBrains Mono nor DejaVu Sans Mono is installed.
    std::string load_into_current_context(float dpi_scale);
    ImFont* font_for(float size) const;  // the smallest baked font of at least `size` points
    float drawn_size(float size) const;  // the baked size within half a point, else `size` itself
    float dpi_scale() const { return dpi_scale_; }

  private:
    std::vector<std::pair<float, ImFont*>> fonts_;  // (size in points, font), ascending
    float dpi_scale_ = 1.0f;
};

class ImGuiPainter : public Painter {
  public:
    ImGuiPainter(ImDrawList* list, const MonospaceFontSet& fonts) : list_(list), fonts_(fonts) {}

    void rect(const Rect& r, float radius, Colour fill, float border_width, Colour border) override;
    void line(Vec2 a, Vec2 b, float width, Colour colour) override;
    void path(std::span<const Vec2> points, float width, Colour colour) override;
    void circle(Vec2 centre, float radius, Colour colour, float stroke_width) override;
    void text(Vec2 at, TextAlign align, std::string_view text, float size, Colour colour,
              const Rect* clip) override;
    Vec2 measure_text(std::string_view text, float size) override;
    void request_repaint_after_ms(int ms) override;

    int repaint_after_ms() const { return repaint_after_ms_; }  // -1: none asked for this frame

  private:
    ImDrawList* list_;
    const MonospaceFontSet& fonts_;
    int repaint_after_ms_ = -1;
};

}  // namespace kilnmoth
