/*
 * Checks the frame around the screens: its layout, the header, the oscilloscope and the screen
 * map. The layout tests compare compute_frame_layout with figures worked out by hand, at one
 * window that reaches the lower limits and one that reaches the upper ones. The drawing tests
 * paint into a RecordingPainter and look up labels, colours and points; the header test takes its
 * geometry from the same layout function.
 */
#include "ui/tracker_frame.h"

#include <gtest/gtest.h>

#include "ui/recording_painter.h"

namespace kilnmoth {
namespace {

TEST(FrameLayout, SmallWindowHitsTheLowerClamps) {
    const FrameLayout l = compute_frame_layout({0, 0, 640, 400});
    // 0.008 x 640 is 5.12 and 0.008 x 400 is 3.2, so both margins rise to 6. That leaves an inner
    // area of 628 x 388, the base of the figures below.
    EXPECT_FLOAT_EQ(l.inner.x, 6);
    EXPECT_FLOAT_EQ(l.inner.y, 6);
    EXPECT_FLOAT_EQ(l.header_height, 46);  // 0.076 x 388 is below 46
    // The two candidates are 0.31 x the header height of 46 and 0.013 x the inner width of 628.
    // The smaller counts, and is then raised to 10.
    EXPECT_FLOAT_EQ(l.title_size, 10);     // clamp(min(14.26, 8.164), 10, 20)
    EXPECT_FLOAT_EQ(l.chip.w, 74);
    EXPECT_FLOAT_EQ(l.chip.h, 36);
    // Top margin, header and gap; the gap is at its lower limit, as 0.008 x 388 is only 3.1.
    EXPECT_FLOAT_EQ(l.body.y, 6 + 46 + 4);
    EXPECT_FLOAT_EQ(l.status.h, 18);  // 0.034 x 388 is below 18
    EXPECT_FLOAT_EQ(l.status.bottom(), 394);
    // The body ends one gap above the status band, so it gives up height when the band or the gap
    // grows.
    EXPECT_FLOAT_EQ(l.body.bottom(), 394 - 18 - 4);
}

TEST(FrameLayout, FullHdWindowHitsTheUpperClamps) {
    const FrameLayout l = compute_frame_layout({0, 0, 1920, 1080});
    // Allows for float rounding in the products; the small window's values land on whole limits
    // and need no such margin.
    constexpr float tol = 1e-3f;
    EXPECT_NEAR(l.inner.x, 15.36f, tol);    // 0.008 x 1920
    EXPECT_NEAR(l.inner.y, 8.64f, tol);     // 0.008 x 1080
    EXPECT_NEAR(l.header_height, 70, tol);  // 0.076 x 1062.72 is above 70
    EXPECT_NEAR(l.title_size, 20, tol);     // clamp(min(21.7, 24.56), 10, 20)
    EXPECT_NEAR(l.small_size, 14, tol);     // 0.72 x 20 is above 14
    EXPECT_NEAR(l.chip.w, 124, tol);        // 6.2 x 20
    EXPECT_NEAR(l.chip.h, 60, tol);
    EXPECT_NEAR(l.indicator_size, 10.5f, tol);
    // 1869.28 is the inner width of 1889.28 less 10 on either side, which is also why the scope
    // ends 10 short of the inner edge at 1904.64.
    EXPECT_NEAR(l.scope.w, 420, tol);  // 0.28 x 1869.28 is above 420
    EXPECT_NEAR(l.scope.right(), 1894.64f, tol);
    EXPECT_NEAR(l.indicator_h, 18, tol);
    EXPECT_NEAR(l.context_width, 205, tol);
    EXPECT_NEAR(l.bpm_width, 100, tol);
    // The chip starts at 15.36 + 10 and is 124 wide, so its edge is at 149.36.
    EXPECT_NEAR(l.transport_left, 171.36f, tol);  // chip edge + 22
    EXPECT_NEAR(l.body.y, 8.64f + 70 + 8.50176f, tol);
    EXPECT_NEAR(l.status.h, 30, tol);  // 0.034 x 1062.72 is above 30
    EXPECT_NEAR(l.status.bottom(), 1071.36f, tol);
    // The gap of 8.50176 is 0.008 x 1062.72, the same above and below the body.
    EXPECT_NEAR(l.body.bottom(), 1071.36f - 30 - 8.50176f, tol);
    // The header's columns sit side by side without overlapping.
    EXPECT_LE(l.transport_left + l.transport_width, l.bpm_left);
    EXPECT_LE(l.bpm_left + l.bpm_width, l.context_left);
    EXPECT_LE(l.context_left + l.context_width, l.indicators.x);
    EXPECT_LE(l.indicators.right(), l.scope.x);
}

// A small handheld window: the scope narrows so the project name keeps its room beside the tempo.
TEST(FrameLayout, ANarrowWindowKeepsTheHeaderColumnsApart) {
    const FrameLayout l = compute_frame_layout({0, 0, 640, 400});
    EXPECT_GE(l.transport_width, 80.0f);
    EXPECT_LE(l.transport_left + l.transport_width, l.bpm_left);
    EXPECT_LE(l.bpm_left + l.bpm_width, l.context_left);
    EXPECT_LE(l.context_left + l.context_width, l.indicators.x);
    EXPECT_LE(l.indicators.right(), l.scope.x);
    EXPECT_GE(l.scope.w, 96.0f);
}

TEST(HeaderTexts, TransportAndContextLines) {
    // 0x135 is split in hex: the upper digits 13 come before the colon and the lowest digit 5
    // after it.
    EXPECT_EQ(transport_line(0x135, 8), "PLAY 13:5.2");
    // Only the track is counted from one; the other three values are printed as they are, in two
    // hex digits.
    EXPECT_EQ(context_line(0, 0x0A, 0x1F, 3), "T01 C0A P1F I03");
}

TEST(Oscilloscope, IdleFigureUntilAnySampleIsAudible) {
    const ThemeColours th = derive_theme_colours(ThemePalette{});
    AudioTelemetry tel{};
    RecordingPainter idle;
    draw_oscilloscope(idle, {0, 0, 200, 40}, 10, th, false, tel);
    ASSERT_NE(idle.find_text("SCOPE L/R"), nullptr);

    // One faint sample, in the right channel and well into the buffer, must be enough, so looking
    // only at the left channel or the first samples would fail.
    tel.scope[300].right = 0.001f;
    RecordingPainter live;
    draw_oscilloscope(live, {0, 0, 200, 40}, 10, th, false, tel);
    EXPECT_NE(live.find_text("SCOPE 512 LIVE"), nullptr);
}

TEST(Oscilloscope, SampleOfPointSixIsFullDeflection) {
    const ThemeColours th = derive_theme_colours(ThemePalette{});
    AudioTelemetry tel{};
    tel.scope[0].left = 0.6f;
    RecordingPainter p;
    const Rect box{0, 0, 200, 48};
    draw_oscilloscope(p, box, 10, th, true, tel);
    // One path for each channel, left first. The ASSERT also protects the indexing below.
    ASSERT_EQ(p.paths.size(), 2u);
    // The box is 48 high, so amp is 0.26 x (48 - 8) = 10.4. The left trace rests 0.45 x 10.4 =
    // 4.68 above the middle, and full deflection takes its first point to 24 - 4.68 - 10.4 = 8.92.
    const float mid = 24, amp = 0.26f * 40;
    EXPECT_FLOAT_EQ(p.paths[0].points[0].y, mid - 0.45f * amp - amp);
    EXPECT_EQ(p.rects[0].border, th[CURSOR]);  // box border lit while playing
}

TEST(HeaderIndicators, ShiftAndTransportLightTheirBoxes) {
    const ThemeColours th = derive_theme_colours(ThemePalette{});
    const FrameLayout l = compute_frame_layout({0, 0, 1280, 800});
    RecordingPainter p;
    HeaderView v;
    v.project_name = "CHIP_SYNTH_16";
    v.playing = true;
    draw_header(p, l, th, v, HeldModifiers{.shift = true});
    // A lit box has its label in the background colour; one that is off has it muted.
    EXPECT_EQ(p.find_text("SHF")->colour, th[BACKGROUND]);  // lit
    EXPECT_EQ(p.find_text("OPT")->colour, th[TEXT_MUTED]);
    EXPECT_EQ(p.find_text("PLY")->colour, th[BACKGROUND]);
    EXPECT_NE(p.find_text("PLAY 00:0.0"), nullptr);
    EXPECT_NE(p.find_text("128.0"), nullptr);
    EXPECT_NE(p.find_text("SONG"), nullptr);

    // A running export shows its progress in place of the play position.
    RecordingPainter exporting;
    // playing stays true, so this shows that the export outranks the play position.
    v.export_percent = 42;
    draw_header(exporting, l, th, v, HeldModifiers{});
    ASSERT_NE(exporting.find_text("EXPORT 42%"), nullptr);
    EXPECT_EQ(exporting.find_text("EXPORT 42%")->colour, th[ACCENT]);
    EXPECT_EQ(exporting.find_text("PLAY 00:0.0"), nullptr);
}

TEST(ScreenMapOverlay, SongLightsItselfAndItsNeighbours) {
    const ThemeColours th = derive_theme_colours(ThemePalette{});
    RecordingPainter p;
    draw_screen_map_overlay(p, {6, 6, 628, 388}, th, ScreenId::Song);
    // Labels are matched whole, so "P" does not find "PR". A label that was not drawn would be a
    // null dereference here.
    auto colour_of = [&](const char* label) { return p.find_text(label)->colour; };
    EXPECT_EQ(colour_of("S"), th[BACKGROUND]);  // active: accent fill
    // The neighbours of the active screen are picked out in CURSOR; the other labels, listed
    // below, stay muted.
    for (const char* n : {"PR", "M", "C"}) EXPECT_EQ(colour_of(n), th[CURSOR]) << n;
    for (const char* o : {"MP", "TH", "P", "I", "T", "FX", "MD", "GF"})
        EXPECT_EQ(colour_of(o), th[TEXT_MUTED]) << o;
}

}  // namespace
}  // namespace kilnmoth
