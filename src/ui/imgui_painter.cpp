#include "ui/imgui_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kilnmoth {

namespace {

constexpr const char* FONT_CANDIDATES[] = {
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
};

// Pixel sizes baked into the atlas: every whole size where texts are drawn most (a larger window
// scales them all), coarser steps for headings and the splash wordmark. Every size baked costs
// atlas memory and start-up time, so the ladder ends at the largest size drawn.
constexpr float FONT_LADDER[] = {7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                 24, 26, 28, 30, 32, 34, 36, 38, 40, 44, 48, 52, 56, 64, 72, 80};

// A text this close to a baked size is drawn at exactly that size. ImGui draws a font scaled by the
// ratio of the sizes, and a glyph one pixel high (the underscore of a 12 px font drawn at 11.44)
// can then fall between two rows of pixel centres and vanish; at the baked size every glyph lands
// on whole pixels.
constexpr float SNAP_TO_BAKED = 0.5f;

// Our colours are premultiplied; ImGui blends straight alpha.
ImU32 to_imgui(Colour c) {
    if (c.a == 0) return 0;
    auto un = [&](uint8_t v) { return static_cast<unsigned>(std::min(255, (v * 255 + c.a / 2) / c.a)); };
    return IM_COL32(un(c.r), un(c.g), un(c.b), c.a);
}

ImVec2 iv(Vec2 v) {
    return {v.x, v.y};
}

}  // namespace

std::string MonospaceFontSet::load_into_current_context(float dpi_scale) {
    dpi_scale_ = std::max(dpi_scale, 1.0f);
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    fonts_.clear();
    std::string chosen = "built-in";
    for (const char* path : FONT_CANDIDATES) {
        if (std::filesystem::exists(path)) {
            chosen = path;
            break;
        }
    }
    for (float size : FONT_LADDER) {
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        ImFont* font = nullptr;
        if (chosen != "built-in") {
            font = io.Fonts->AddFontFromFileTTF(chosen.c_str(), size * dpi_scale_, &cfg);
        } else {
            cfg.SizePixels = size * dpi_scale_;
            font = io.Fonts->AddFontDefault(&cfg);
        }
        if (font) fonts_.push_back({size, font});
    }
    if (!fonts_.empty()) io.FontDefault = fonts_[std::min<size_t>(6, fonts_.size() - 1)].second;
    return chosen;
}

float MonospaceFontSet::drawn_size(float size) const {
    for (const auto& [baked, font] : fonts_)
        if (std::fabs(baked - size) <= SNAP_TO_BAKED) return baked;
    return size;
}

ImFont* MonospaceFontSet::font_for(float size) const {
    for (const auto& [baked, font] : fonts_)
        if (baked >= size) return font;
    return fonts_.empty() ? ImGui::GetFont() : fonts_.back().second;
}

void ImGuiPainter::rect(const Rect& r, float radius, Colour fill, float border_width, Colour border) {
    const ImVec2 a{r.x, r.y}, b{r.right(), r.bottom()};
    if (fill.a != 0) list_->AddRectFilled(a, b, to_imgui(fill), radius);
    if (border_width > 0 && border.a != 0) {
        // ImGui strokes centred on the outline; move in by half the width so the border lies inside.
        const float h = border_width / 2;
        list_->AddRect({a.x + h, a.y + h}, {b.x - h, b.y - h}, to_imgui(border), std::max(0.0f, radius - h),
                       0, border_width);
    }
}

void ImGuiPainter::line(Vec2 a, Vec2 b, float width, Colour colour) {
    list_->AddLine(iv(a), iv(b), to_imgui(colour), width);
}

void ImGuiPainter::path(std::span<const Vec2> points, float width, Colour colour) {
    if (points.size() < 2) return;
    static_assert(sizeof(Vec2) == sizeof(ImVec2));
    list_->AddPolyline(reinterpret_cast<const ImVec2*>(points.data()), static_cast<int>(points.size()),
                       to_imgui(colour), ImDrawFlags_None, width);
}

void ImGuiPainter::circle(Vec2 centre, float radius, Colour colour, float stroke_width) {
    if (stroke_width > 0)
        list_->AddCircle(iv(centre), radius, to_imgui(colour), 0, stroke_width);
    else
        list_->AddCircleFilled(iv(centre), radius, to_imgui(colour));
}

void ImGuiPainter::text(Vec2 at, TextAlign align, std::string_view t, float asked_size, Colour colour,
                        const Rect* clip) {
    const float size = fonts_.drawn_size(asked_size);
    // ImGui reads a text without an end up to its NUL: an empty view may hold no pointer at all.
    if (t.empty()) return;
    const Vec2 extent = measure_text(t, size);
    Vec2 pos = at;
    switch (align) {
        case TextAlign::LeftTop:
            break;
        case TextAlign::LeftCentre:
            pos.y -= extent.y / 2;
            break;
        case TextAlign::Centre:
            pos = pos - extent * 0.5f;
            break;
        case TextAlign::RightCentre:
            pos = {pos.x - extent.x, pos.y - extent.y / 2};
            break;
        case TextAlign::LeftBottom:
            pos.y -= extent.y;
            break;
    }
    ImFont* font = fonts_.font_for(size);
    if (clip) {
        const ImVec4 c{clip->x, clip->y, clip->right(), clip->bottom()};
        list_->AddText(font, size, iv(pos), to_imgui(colour), t.data(), t.data() + t.size(), 0.0f, &c);
    } else {
        list_->AddText(font, size, iv(pos), to_imgui(colour), t.data(), t.data() + t.size());
    }
}

Vec2 ImGuiPainter::measure_text(std::string_view t, float asked_size) {
    const float size = fonts_.drawn_size(asked_size);
    if (t.empty()) return {0, size};
    const ImVec2 s = fonts_.font_for(size)->CalcTextSizeA(size, 1e9f, 0.0f, t.data(), t.data() + t.size());
    return {s.x, s.y};
}

void ImGuiPainter::request_repaint_after_ms(int ms) {
    repaint_after_ms_ = repaint_after_ms_ < 0 ? ms : std::min(repaint_after_ms_, ms);
}

}  // namespace kilnmoth
