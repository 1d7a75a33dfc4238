/*
 * Checks the splash screen from its maths up to its finished frames. The first tests take the
 * helpers alone: the easing curve, the sampled outline of a rounded rectangle, the cutting of a
 * path by length, and the scale, fade and ink colour. The drawing tests then pass a time, a colour
 * and a fade to draw_splash_screen and look at what a RecordingPainter kept. Time is an argument,
 * so no test waits for the animation.
 */
#include "ui/splash_screen.h"
#include "ui/vector_paths.h"

#include <gtest/gtest.h>

#include "ui/recording_painter.h"

namespace kilnmoth {
namespace {

constexpr float CURVE_A[3] = {0.16f, 1.0f, 0.3f};
constexpr float CURVE_C[3] = {0.34f, 1.4f, 0.64f};

TEST(SolveCubicBezier, EndsAtZeroAndOneAndOvershootsForCurveC) {
    EXPECT_FLOAT_EQ(solve_cubic_bezier(0.0f, CURVE_A[0], CURVE_A[1], CURVE_A[2]), 0.0f);
    EXPECT_FLOAT_EQ(solve_cubic_bezier(1.0f, CURVE_A[0], CURVE_A[1], CURVE_A[2]), 1.0f);
    EXPECT_FLOAT_EQ(solve_cubic_bezier(-3.0f, CURVE_A[0], CURVE_A[1], CURVE_A[2]), 0.0f);  // clamped
    // Samples 101 times in steps of 0.01; a single value above 1 is enough to prove the overshoot.
    float peak = 0.0f;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, solve_cubic_bezier(i / 100.0f, CURVE_C[0], CURVE_C[1], CURVE_C[2]));
    EXPECT_GT(peak, 1.0f);
}

// The 53 points are the start point plus four arcs of 13, ending at indices 13, 26, 39 and 52. The
// rectangle runs from x 62 to 218 and y 26 to 96; with radius 18 the top edge starts at 62 + 18 =
// 80 and its right arc at 218 - 18 = 200.
TEST(RoundedRectPerimeter, Has53PointsClockwiseFromTopEdge) {
    const auto pts = sample_rounded_rect_perimeter(62, 26, 156, 70, 18);
    ASSERT_EQ(pts.size(), 53u);
    EXPECT_NEAR(pts[0].x, 80, 1e-4);
    EXPECT_NEAR(pts[0].y, 26, 1e-4);
    EXPECT_NEAR(pts[1].x, 200, 1e-4);   // top-right arc starts on the top edge
    EXPECT_NEAR(pts[13].x, 218, 1e-4);  // and ends on the right edge
    EXPECT_NEAR(pts[13].y, 44, 1e-4);
    EXPECT_NEAR(pts[26].y, 96, 1e-4);  // bottom-right arc ends on the bottom edge
    EXPECT_NEAR(pts[52].x, 80, 1e-4);  // top-left arc closes at the start point
    EXPECT_NEAR(pts[52].y, 26, 1e-4);
}

// Gives 0 for fewer than two points, as the loop starts at the second one.
float polyline_length(const std::vector<Vec2>& pts) {
    float len = 0.0f;
    for (size_t i = 1; i < pts.size(); ++i) len += distance(pts[i - 1], pts[i]);
    return len;
}

TEST(PartialPath, CutsAtTheRequestedFractionOfLength) {
    const auto outline = sample_rounded_rect_perimeter(62, 26, 156, 70, 18);
    EXPECT_NEAR(polyline_length(partial_path(outline, 0.5f)), polyline_length(outline) / 2, 1e-2);
    EXPECT_TRUE(partial_path(outline, 0.0f).empty());
    EXPECT_EQ(partial_path(outline, 1.0f).size(), outline.size());
    // A single point has no length to cut, so the result is empty, as for fraction 0.
    EXPECT_TRUE(partial_path({Vec2{1, 1}}, 0.5f).empty());
    // A quarter of 10 units is 2.5, inside the only segment, so the end point must be interpolated
    // and not snapped to a given point.
    const auto half_line = partial_path({{0, 0}, {10, 0}}, 0.25f);
    ASSERT_EQ(half_line.size(), 2u);
    EXPECT_FLOAT_EQ(half_line[1].x, 2.5f);
}

TEST(SplashLayout, ScaleFadeAndColour) {
    EXPECT_NEAR(splash_scale({0, 0, 1920, 1080}), 2.1675f, 1e-5);
    EXPECT_NEAR(splash_scale({0, 0, 320, 240}), 0.8925f, 1e-5);
    EXPECT_FLOAT_EQ(splash_fade(4.75f), 1.0f);
    // 4.925 lies midway between 4.75, where the fade is still 1, and 5.1, where it reaches 0.
    EXPECT_NEAR(splash_fade(4.925f), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(splash_fade(5.1f), 0.0f);
    // A dark background gets light ink, and the light one below gets dark ink.
    EXPECT_EQ(splash_colour({0x10, 0x10, 0x12}), (Rgb{242, 244, 247}));
    EXPECT_EQ(splash_colour({0xF0, 0xF0, 0xF0}), (Rgb{17, 20, 26}));
    // The fade scales the channels as well as alpha, rounding to nearest: 247 / 2 = 123.5 becomes
    // 124 and 255 / 2 = 127.5 becomes 128.
    EXPECT_EQ(splash_colour_at({242, 244, 247}, 0.5f), (Colour{121, 122, 124, 128}));
}

TEST(SplashDrawing, CompleteAfterAnimationAndOnlyBackgroundAfterFade) {
    const Rect area{0, 0, 1280, 800};
    const Rgb bg{0x10, 0x10, 0x12};
    RecordingPainter done;
    draw_splash_screen(done, area, bg, 3.0f, splash_colour(bg), splash_fade(3.0f));
    ASSERT_NE(done.find_text("HEXADECIMAL AUDIO UTILITY"), nullptr);
    ASSERT_NE(done.find_text("v0.9.0-beta.13"), nullptr);
    EXPECT_EQ(done.find_text("MOTH")->colour.a, 255);
    int kiln = 0;
    // The comparison adds 1 for each text that is exactly "KILN".
    for (const auto& t : done.texts) kiln += t.text == "KILN";
    EXPECT_EQ(kiln, 9);
    EXPECT_EQ(done.circles.size(), 2u + 4u);  // two stick rings, four face buttons

    RecordingPainter half;
    draw_splash_screen(half, area, bg, 4.925f, splash_colour(bg), splash_fade(4.925f));
    EXPECT_NEAR(half.find_text("MOTH")->colour.a, 128, 1);  // 4.925 s is not exact in float

    // With the fade at 0 the one primitive left is the background rectangle, still fully opaque.
    RecordingPainter gone;
    draw_splash_screen(gone, area, bg, 5.1f, splash_colour(bg), splash_fade(5.1f));
    EXPECT_EQ(gone.primitive_count(), 1u);
    EXPECT_EQ(gone.rects[0].fill, (Colour{0x10, 0x10, 0x12, 255}));
}

TEST(SplashDrawing, BodyTracesItselfBeforeTheRestAppears) {
    const Rect area{0, 0, 320, 240};
    const Rgb bg{0x10, 0x10, 0x12};
    RecordingPainter early;
    draw_splash_screen(early, area, bg, 0.2f, splash_colour(bg), 1.0f);
    ASSERT_EQ(early.paths.size(), 1u);  // only the partial body outline
    // The full outline has 53 points, so fewer means that it was cut short.
    EXPECT_LT(early.paths[0].points.size(), 53u);
    EXPECT_TRUE(early.texts.empty());
}

}  // namespace
}  // namespace kilnmoth
