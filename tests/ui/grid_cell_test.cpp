#include "ui/grid_cell.h"

#include <gtest/gtest.h>

#include "ui/recording_painter.h"

namespace kilnmoth {
namespace {

const ThemeColours THEME = derive_theme_colours(ThemePalette{});
constexpr Colour WHITE{255, 255, 255, 255};
constexpr float FONT = 10.0f;  // the recording painter's glyphs are then 6 pt wide

TEST(GridCell, InsetIsClampedToTheCellSize) {
    struct Case {
        Rect cell;
        Rect inner;
    } cases[] = {
        {{0, 0, 100, 40}, {4, 2.5f, 92, 35}},  // 5 and 3.2 clamp to 4 and 2.5
        {{0, 0, 20, 10}, {1.5f, 1, 17, 8}},    // 1 and 0.8 clamp to 1.5 and 1
        {{10, 10, 60, 20}, {13, 11.6f, 54, 16.8f}},
    };
    for (const Case& c : cases) {
        RecordingPainter p;
        draw_grid_cell_with_playhead(p, c.cell, "00", FONT, {.is_cursor = true}, THEME, 0);
        ASSERT_EQ(p.rects.size(), 1u);
        EXPECT_NEAR(p.rects[0].r.x, c.inner.x, 1e-4);
        EXPECT_NEAR(p.rects[0].r.y, c.inner.y, 1e-4);
        EXPECT_NEAR(p.rects[0].r.w, c.inner.w, 1e-4);
        EXPECT_NEAR(p.rects[0].r.h, c.inner.h, 1e-4);
    }
}

TEST(GridCell, StylesOfCursorPlayheadAndPlainCells) {
    const Colour dimmed_muted{0x64 * 2 / 3, 0x76 * 2 / 3, 0x8E * 2 / 3, 255};
    struct Case {
        GridCellFlags flags;
        bool framed;
        Colour fill, border, text;
    } cases[] = {
        {{.is_cursor = true, .is_playhead = false}, true, THEME[CURSOR], WHITE, THEME[BACKGROUND]},
        {{.is_cursor = true, .is_playhead = true}, true, THEME[CURSOR], THEME[ACCENT], THEME[BACKGROUND]},
        {{.is_cursor = false, .is_playhead = true},
         true,
         at_opacity(THEME[ACCENT], 0.28f),
         THEME[ACCENT],
         THEME[ACCENT]},
        {{.active = true}, false, {}, {}, THEME[TEXT_PRIMARY]},
        {{.active = false}, false, {}, {}, dimmed_muted},
    };
    const Rect cell{10, 10, 60, 20};
    for (const Case& c : cases) {
        RecordingPainter p;
        draw_grid_cell_with_playhead(p, cell, "3C", FONT, c.flags, THEME, 0);
        ASSERT_EQ(p.rects.size(), c.framed ? 1u : 0u);
        if (c.framed) {
            EXPECT_EQ(p.rects[0].fill, c.fill);
            EXPECT_EQ(p.rects[0].border_width, 1.5f);
            EXPECT_EQ(p.rects[0].border, c.border);
        }
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0].colour, c.text);
        EXPECT_EQ(p.texts[0].align, TextAlign::Centre);  // a text that fits is centred
        EXPECT_EQ(p.texts[0].at, cell.centre());
        EXPECT_TRUE(p.repaint_requests.empty());  // nothing moves
    }
}

TEST(GridCell, MarqueeHoldsScrollsHoldsAndJumpsBack) {
    struct Case {
        float overflow;
        double phase;  // seconds into the cycle
        float offset;
        int next_change_ms;
    } cases[] = {
        // 100 pt overflow: 100 / 45 = 2.22 s of scrolling, cycle 4.22 s.
        {100, 0.25, 0, 750},
        {100, 1.0 + 100.0 / 90.0, 50, 33},
        {100, 3.5, 100, 723},
        // 20 pt overflow still takes the minimum second to scroll: cycle 3 s.
        {20, 1.5, 10, 33},
        {20, 2.5, 20, 500},
    };
    for (const Case& c : cases) {
        const double cycle = std::max(c.overflow / 45.0, 1.0) + 2.0;
        const MarqueePosition m = marquee_position(c.overflow, 400000 * cycle + c.phase);
        EXPECT_NEAR(m.offset, c.offset, 0.01) << c.overflow << " at " << c.phase;
        EXPECT_NEAR(m.next_change_ms, c.next_change_ms, 1) << c.overflow << " at " << c.phase;
    }
    EXPECT_EQ(marquee_position(100, -5.0).offset, 0.0f);  // a clock before the epoch holds the start
}

TEST(GridCell, LongCursorTextScrollsInsideTheCell) {
    // 60 pt cell: inner 54 wide, 44 available; 12 glyphs are 72 pt, so 28 pt overflow (1 s scroll).
    const Rect cell{10, 10, 60, 20};
    RecordingPainter p;
    draw_grid_cell_with_playhead(p, cell, "ABCDEFGHIJKL", FONT, {.is_cursor = true}, THEME, 3000.0 + 1.5);
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0].align, TextAlign::LeftCentre);
    EXPECT_NEAR(p.texts[0].at.x, 13 + 5 - 14, 0.01);  // halfway through the scroll
    ASSERT_TRUE(p.texts[0].clip.has_value());
    EXPECT_NEAR(p.texts[0].clip->x, 13, 1e-4);  // clipped to the inner rectangle
    EXPECT_NEAR(p.texts[0].clip->w, 54, 1e-4);
    EXPECT_EQ(p.repaint_requests, std::vector<int>{33});
}

TEST(GridCell, LongPlainTextIsCutWithAnEllipsis) {
    struct Case {
        float cell_width;
        std::string text;
        std::string drawn;
    } cases[] = {
        {60, "ABCDEFGHIJ", "ABCD..."},  // 44 pt available: seven glyphs
        {65, "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", "\xC3\x84\xC3\x84..."},  // never half a character
        // Three- and four-byte characters: "\u20AC\U0001D11E" twice, cut to the euro sign.
        {60, "\xE2\x82\xAC\xF0\x9D\x84\x9E\xE2\x82\xAC\xF0\x9D\x84\x9E", "\xE2\x82\xAC..."},
        {20, "WXYZ", "WXYZ"},  // not even "W..." fits: the whole text, clipped
    };
    for (const Case& c : cases) {
        const Rect cell{0, 0, c.cell_width, 20};
        RecordingPainter p;
        draw_grid_cell_with_playhead(p, cell, c.text, FONT, {.active = true}, THEME, 0);
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0].text, c.drawn);
        EXPECT_EQ(p.texts[0].align, TextAlign::LeftCentre);
        EXPECT_NEAR(p.texts[0].at.x, std::clamp(0.05f * c.cell_width, 1.5f, 4.0f) + 5, 1e-4);
        EXPECT_EQ(p.texts[0].clip, cell);
    }
}

TEST(GridCell, LongPlayheadTextIsLeftAlignedWithoutScrolling) {
    RecordingPainter p;
    draw_grid_cell_with_playhead(p, {0, 0, 60, 20}, "ABCDEFGHIJKL", FONT, {.is_playhead = true}, THEME,
                                 3001.5);
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0].text, "ABCDEFGHIJKL");
    EXPECT_NEAR(p.texts[0].at.x, 3 + 5, 1e-4);
    EXPECT_TRUE(p.repaint_requests.empty());
}

}  // namespace
}  // namespace kilnmoth
