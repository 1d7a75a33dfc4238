/*
 * Draws one frame of the splash purely from the elapsed time, so frames can be skipped or repeated
 * without harm. draw_splash_screen paints the background, builds a SplashCanvas with the scale and
 * origin, and hands it to one function per part of the picture. Each part has its own start time,
 * and most turn the time into an eased progress value that drives length, position or opacity.
 * Parts whose alpha rounds to zero are not sent to the painter.
 */
#include "ui/splash_screen.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ui/theme_colours.h"
#include "ui/vector_paths.h"

namespace kilnmoth {

namespace {

struct Curve {
    float x1, y1, x2;
};
constexpr Curve CURVE_A{0.16f, 1.0f, 0.3f};
constexpr Curve CURVE_B{0.2f, 0.9f, 0.3f};
constexpr Curve CURVE_C{0.34f, 1.4f, 0.64f};  // overshoots past 1
constexpr Curve CURVE_D{0.34f, 1.35f, 0.64f};
constexpr Curve CURVE_E{0.2f, 0.8f, 0.4f};

constexpr const char* VERSION_TEXT = "v" KILNMOTH_VERSION;

// Maps the 320 x 240 design grid onto the drawing area and keeps the shared drawing state.
struct SplashCanvas {
    Painter& painter;
    Rect area;
    Rgb c;
    // t is the elapsed time in seconds, f the fade that multiplies the opacity of each part, and k
    // the number of points per design unit.
    float t, f, k;
    Vec2 origin;

    Vec2 at(float x, float y) const { return origin + Vec2{x, y} * k; }
    float progress(float start, float duration, Curve curve) const {
        // The clamp holds a part at its start before its time and at its end afterwards, so no
        // part needs a finished flag. With start 0.3 and duration 0.3, t = 0.45 enters the curve
        // at 0.5.
        return solve_cubic_bezier(std::clamp((t - start) / duration, 0.0f, 1.0f), curve.x1, curve.y1,
                                  curve.x2);
    }
    Colour colour(float opacity) const { return splash_colour_at(c, opacity); }
    void stroke(const std::vector<Vec2>& design_points, float width, float opacity) const {
        const Colour col = colour(opacity);
        if (col.a == 0 || design_points.size() < 2) return;
        std::vector<Vec2> pts;
        pts.reserve(design_points.size());
        for (Vec2 p : design_points) pts.push_back(at(p.x, p.y));
        painter.path(pts, width * k, col);
    }
    // Position and size are in design units but the radius is in points, so callers scale and
    // round it themselves.
    void fill_rect(float x, float y, float w, float h, float radius_points, float opacity) const {
        const Colour col = colour(opacity);
        if (col.a == 0) return;
        const Vec2 p = at(x, y);
        painter.rect({p.x, p.y, w * k, h * k}, radius_points, col);
    }
};

// A rounded outline that traces itself clockwise, then stays complete with the rounding in points.
void draw_outline(const SplashCanvas& s, float x, float y, float w, float h, float r, float stroke,
                  float start, float duration) {
    const float p = s.progress(start, duration, CURVE_A);
    if (p >= 1.0f) {
        const Colour col = s.colour(s.f);
        if (col.a == 0) return;
        const Vec2 tl = s.at(x, y);
        // The finished outline is sampled in points so that its radius can be a whole number: 18 *
        // 1.9125 = 34.4 becomes 34. The growing one is sampled in design units and scaled by
        // stroke().
        const float radius = std::round(r * s.k);
        const std::vector<Vec2> pts = sample_rounded_rect_perimeter(tl.x, tl.y, w * s.k, h * s.k, radius);
        s.painter.path(pts, stroke * s.k, col);
    } else if (p > 0.01f) {
        s.stroke(partial_path(sample_rounded_rect_perimeter(x, y, w, h, r), p), stroke, s.f);
    }
}

void draw_shoulder_buttons(const SplashCanvas& s) {
    const struct { float x, start; } buttons[2] = {{94, 0.3f}, {160, 0.35f}};
    for (const auto& b : buttons) {
        // The buttons drop into place from 4 units above while fading in: at p = 0.5 the top is at
        // 19 instead of 21, with half the opacity.
        const float p = s.progress(b.start, 0.3f, CURVE_B);
        if (p > 0.01f) s.fill_rect(b.x, 21 - 4 * (1 - p), 26, 5, std::round(1.5f * s.k), s.f * p);
    }
}

void draw_sticks(const SplashCanvas& s) {
    const struct { float x, y, start; } sticks[2] = {{79, 48, 0.5f}, {200, 73, 0.65f}};
    for (const auto& st : sticks) {
        const float p = s.progress(st.start, 0.45f, CURVE_C);
        // The curve passes 1 before its time is up, so the full circle replaces the arc early and
        // the overshoot does not enlarge it.
        if (p >= 1.0f) {
            const Colour col = s.colour(s.f);
            if (col.a != 0) s.painter.circle(s.at(st.x, st.y), 8 * s.k, col, 2.5f * s.k);
        } else if (p > 0.05f) {
            // The arc grows clockwise from the top while its radius grows.
            const float sweep = p * 2 * std::numbers::pi_v<float>;
            // Half way, 16 points cover 180 degrees at a radius of 0.65 * 8 = 5.2. The minimum of
            // 3 keeps the division by n - 1 below away from zero.
            const int n = std::max(static_cast<int>(std::floor(32 * p)), 3);
            const float radius = (0.3f + 0.7f * p) * 8;
            std::vector<Vec2> pts;
            for (int i = 0; i < n; ++i) {
                const float a =
                    static_cast<float>(i) / static_cast<float>(n - 1) * sweep - std::numbers::pi_v<float> / 2;
                pts.push_back({st.x + radius * std::cos(a), st.y + radius * std::sin(a)});
            }
            s.stroke(pts, 2.5f, s.f);
        }
    }
}

void draw_direction_pad(const SplashCanvas& s) {
    const float p = s.progress(0.7f, 0.4f, CURVE_D);
    if (p <= 0.01f) return;
    // The pad grows from 0.15 of its size and may briefly exceed full size where the curve
    // overshoots; the opacity is capped separately.
    const float g = 0.85f * p + 0.15f;
    const float opacity = s.f * std::min(p, 1.0f);
    // Two bars crossing at (79, 74.5) form the pad, 16 x 5 and 6 x 15 units at full size.
    for (const Vec2 half : {Vec2{8 * g, 2.5f * g}, Vec2{3 * g, 7.5f * g}})
        s.fill_rect(79 - half.x, 74.5f - half.y, 2 * half.x, 2 * half.y, 0.0f, opacity);
}

void draw_face_buttons(const SplashCanvas& s) {
    // The dots appear one after another, clockwise from the top, without easing.
    const struct {
        float x, y, appear;
    } dots[4] = {{200, 38, 0.85f}, {205, 43, 0.95f}, {200, 48, 1.05f}, {195, 43, 1.15f}};
    const Colour col = s.colour(s.f);
    if (col.a == 0) return;
    for (const auto& d : dots)
        if (s.t >= d.appear) s.painter.circle(s.at(d.x, d.y), 1.8f * s.k, col);
}

struct BezierSegment {
    Vec2 p0, p1, p2, p3;
};

// n points spread over the first `covered` segments (a fraction of the whole wave).
std::vector<Vec2> sample_wave(const BezierSegment* segs, int seg_count, int n, float covered) {
    std::vector<Vec2> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i) {
        const float v = static_cast<float>(i) / static_cast<float>(n - 1) * covered;
        // The limit on j puts the very end of the wave on the last segment: with three segments, v
        // = 3 gives j = 2 and u = 1 instead of reading past the array. n must be at least 2 for
        // the division above.
        const int j = std::min(static_cast<int>(std::floor(v)), seg_count - 1);
        const float u = std::clamp(v - static_cast<float>(j), 0.0f, 1.0f);
        const BezierSegment& s = segs[j];
        pts.push_back(cubic_bezier_point(s.p0, s.p1, s.p2, s.p3, u));
    }
    return pts;
}

void draw_waves(const SplashCanvas& s) {
    static constexpr BezierSegment SOLID[3] = {
        {{103, 50}, {111, 40}, {120, 40}, {129, 50}},
        {{129, 50}, {138, 60}, {147, 60}, {156, 50}},
        {{156, 50}, {165, 40}, {172, 40}, {177, 50}},
    };
    static constexpr BezierSegment DASHED[2] = {
        {{103, 50}, {114, 60}, {126, 60}, {140, 50}},
        {{140, 50}, {154, 40}, {166, 40}, {177, 50}},
    };
    const float ps = s.progress(0.9f, 0.65f, CURVE_E);
    if (ps > 0.01f) {
        // The point count grows with the covered length, which keeps the spacing about even: ps =
        // 0.5 gives 32 points over 1.5 segments.
        const int n = std::max(static_cast<int>(std::floor(64 * ps)), 4);
        s.stroke(sample_wave(SOLID, 3, n, 3 * ps), 2.8f, s.f);
    }
    const float pd = s.progress(1.05f, 0.65f, CURVE_E);
    if (pd > 0.01f) {
        const Colour col = s.colour(s.f);
        if (col.a == 0) return;
        const int n = std::max(static_cast<int>(std::floor(50 * pd)), 4);
        const std::vector<Vec2> pts = sample_wave(DASHED, 2, n, 2 * pd);
        // Dashes and gaps of 3 design units: a piece is drawn when its midpoint falls in an even dash.
        float run = 0.0f;
        for (size_t i = 1; i < pts.size(); ++i) {
            const float len = distance(pts[i - 1], pts[i]);
            // Lengths are in design units, counted from the left end. A piece from 2.5 to 3.1 has
            // its midpoint at 2.8, in dash 0, and is drawn; one from 3.1 to 3.7 falls in gap 1 and
            // is left out.
            if (static_cast<long>(std::floor((run + len / 2) / 3)) % 2 == 0)
                s.painter.line(s.at(pts[i - 1].x, pts[i - 1].y), s.at(pts[i].x, pts[i].y), 1.8f * s.k, col);
            run += len;
        }
    }
}

void draw_keyboard(const SplashCanvas& s) {
    for (int i = 0; i < 8; ++i) {
        // Keys start 0.045 s apart and rise 4 units into place, so the last one begins at 1.515 s.
        const float p = s.progress(1.2f + 0.045f * static_cast<float>(i), 0.18f, CURVE_A);
        const Colour col = s.colour(s.f * p);
        if (col.a == 0) continue;
        const Vec2 tl = s.at(104 + 9 * static_cast<float>(i), 66 + 4 * (1 - p));
        s.painter.rect({tl.x, tl.y, 9 * s.k, 16 * s.k}, std::round(s.k), Colour{0, 0, 0, 0}, 1.5f * s.k, col);
    }
    // Offsets from the keyboard's left edge. Each 5-wide key straddles a border between 9-wide
    // white keys: 6.5 to 11.5 is centred on 9. They come after the white keys to lie on top of
    // them.
    constexpr float BLACK_KEY_X[5] = {6.5f, 15.5f, 33.5f, 42.5f, 51.5f};
    for (int i = 0; i < 5; ++i) {
        const float p = s.progress(1.3f + 0.05f * static_cast<float>(i), 0.18f, CURVE_A);
        s.fill_rect(104 + BLACK_KEY_X[i], 66 + 4 * (1 - p), 5, 9, std::round(0.5f * s.k), s.f * p);
    }
}

void draw_texts(const SplashCanvas& s) {
    const float cx = s.area.centre().x;
    const float word_size = 34 * s.k;
    // The whole word is measured once to centre it, and the second half is placed at half that
    // width, which meets the end of the first when both halves are equally wide.
    const float w = s.painter.measure_text("KILNMOTH", word_size).x;
    const float xl = cx - w / 2;

    const float p1 = s.progress(1.55f, 0.45f, CURVE_A);
    const Colour c1 = s.colour(s.f * p1);
    if (c1.a != 0) {
        const Vec2 anchor{xl, s.origin.y + (138 + 6 * (1 - p1)) * s.k};
        const float b = std::clamp(1.15f * s.k, 0.8f, 3.0f);
        // 0.707 is about 1 / sqrt(2), so the diagonal copies lie as far out as the straight ones.
        const float d = 0.707f * b;
        // Nine overlapping copies give the first half its weight.
        const Vec2 offsets[9] = {{0, 0}, {b, 0},  {-b, 0}, {0, b},  {0, -b},
                                 {d, d}, {d, -d}, {-d, d}, {-d, -d}};
        for (Vec2 o : offsets) s.painter.text(anchor + o, TextAlign::LeftBottom, "KILN", word_size, c1);
    }
    const float p2 = s.progress(1.7f, 0.45f, CURVE_A);
    const Colour c2 = s.colour(s.f * p2);
    if (c2.a != 0)
        s.painter.text({xl + w / 2, s.origin.y + (138 + 6 * (1 - p2)) * s.k}, TextAlign::LeftBottom, "MOTH",
                       word_size, c2);

    const float p3 = s.progress(1.85f, 0.5f, CURVE_A);
    const Colour c3 = s.colour(0.6f * s.f * p3);
    if (c3.a != 0)
        s.painter.text({cx, s.origin.y + (162 + 3 * (1 - p3)) * s.k}, TextAlign::Centre,
                       "HEXADECIMAL AUDIO UTILITY", 9 * s.k, c3);

    const float p4 = s.progress(2.0f, 0.4f, CURVE_A);
    const Colour c4 = s.colour(0.5f * s.f * p4);
    // Size and distance from the bottom are fixed in points and do not follow k.
    if (c4.a != 0) s.painter.text({cx, s.area.bottom() - 20}, TextAlign::Centre, VERSION_TEXT, 10.5f, c4);
}

}  // namespace

float splash_scale(const Rect& area) {
    // An area of 1280 x 720 gives min(4, 3) = 3 and a scale of 1.9125. The limits keep the result
    // between 0.8925 and 2.1675.
    return 0.6375f * std::clamp(std::min(area.w / 320.0f, area.h / 240.0f), 1.4f, 3.4f);
}

float splash_fade(float t) {
    // 4.75 is the duration less the 0.35 s fade, so the three numbers must change together or the
    // opacity jumps. At 4.925 s the result is 0.5.
    if (t <= 4.75f) return 1.0f;
    return std::clamp((SPLASH_DURATION_S - t) / 0.35f, 0.0f, 1.0f);
}

Rgb splash_colour(const Rgb& bg) {
    // Weighted by how bright each channel looks: pure green gives about 150 and gets dark lines,
    // pure red about 76 and gets light ones.
    const float luminance = 0.299f * bg[0] + 0.587f * bg[1] + 0.114f * bg[2];
    return luminance < 128.0f ? Rgb{242, 244, 247} : Rgb{17, 20, 26};
}

Colour splash_colour_at(const Rgb& c, float a) {
    const int alpha = static_cast<int>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    // Adding 127 rounds to nearest: opacity 0.5 gives alpha 128, and 242 becomes 31103 / 255 =
    // 121.
    auto pm = [alpha](uint8_t v) { return static_cast<uint8_t>((v * alpha + 127) / 255); };
    return {pm(c[0]), pm(c[1]), pm(c[2]), static_cast<uint8_t>(alpha)};
}

void draw_splash_screen(Painter& painter, const Rect& area, const Rgb& background, float t, const Rgb& c,
                        float f) {
    // The background ignores f, so the drawing fades into it rather than the whole screen fading.
    painter.rect(area, 0.0f, opaque(background));
    const float k = splash_scale(area);
    // Design point (140, 100) lands on the centre of the area; 140 is the middle of the device
    // body, which spans 62 to 218.
    const SplashCanvas s{painter, area, c, t, f, k, area.centre() - Vec2{140, 100} * k};
    draw_outline(s, 62, 26, 156, 70, 18, 4.5f, 0.0f, 0.75f);  // device body
    draw_shoulder_buttons(s);
    draw_outline(s, 98, 34, 84, 54, 6, 3.0f, 0.45f, 0.65f);  // screen
    draw_sticks(s);
    draw_direction_pad(s);
    draw_face_buttons(s);
    draw_waves(s);
    draw_keyboard(s);
    draw_texts(s);
}

}  // namespace kilnmoth
