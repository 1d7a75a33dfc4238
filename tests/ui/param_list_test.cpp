/*
 * Checks the parameter list shared by screens that show labelled values: its layout, its colours,
 * its scrolling and its footer. The first two tests call the layout function alone and compare its
 * numbers. The others draw numbered rows through a RecordingPainter and read back texts, fills and
 * lines, so they cover how the layout, the selected row and the optional footer come together.
 */
#include "ui/param_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/recording_painter.h"

namespace kilnmoth {
namespace {

const ThemeColours THEME = derive_theme_colours(ThemePalette{});

// Labels count in decimal and values in hex, so row 10 is "LABEL 10" with "0A", and a label and
// its value can be looked up separately.
std::vector<ParamListRow> numbered_rows(int n) {
    std::vector<ParamListRow> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({"LABEL " + std::to_string(i), hex_byte(static_cast<uint8_t>(i))});
    return rows;
}

TEST(ParamList, RowHeightClampsAtTwentyPoints) {
    // 200 pt high: title bar 26, list from 30 to 200 = 170 pt; 12 rows would be 14.2 pt, clamped to 20.
    const ParamListLayout short_body = compute_param_list_layout({0, 0, 600, 200}, 12, 1.0f, false);
    EXPECT_EQ(short_body.list_top, 30);
    EXPECT_EQ(short_body.row_height, 20);
    // 10.8 is 0.54 of the 20-point row. The same share of a 44-point row would be 23.76, which is
    // why the tall list below stops at its text limit of 20.
    EXPECT_NEAR(short_body.text_size, 10.8f, 1e-4);
    // The clamp makes the rows overflow instead of shrinking: the twelfth ends at 30 + 12 * 20 =
    // 270, beyond the body's 200. Scrolling deals with that when the list is drawn.
    EXPECT_GT(short_body.row(11).bottom(), 200);

    // A tall body: 15 rows of 44 at most, text at most 20.
    const ParamListLayout tall = compute_param_list_layout({0, 0, 600, 1000}, 15, 1.0f, false);
    EXPECT_EQ(tall.row_height, 44);
    EXPECT_EQ(tall.text_size, 20);

    // A footer takes 26 pt off the list: (500 - 44 - 26) / 10 = 43.
    const ParamListLayout footed = compute_param_list_layout({0, 0, 600, 500}, 10, 1.0f, true);
    // The 40 is the title bar and the 4 the gap under it. The bar depends on the body's height, as
    // it is only 26 in the 200-point body above.
    EXPECT_NEAR(footed.row_height, (500 - 40 - 4 - 26) / 10.0f, 1e-4);
}

TEST(ParamList, RatioNarrowsTheContentAndMovesTheValueColumn) {
    struct Case {
        float ratio;
        float content, value_left, value_width;
    } cases[] = {
        {1.0f, 1000, 400, 560},
        {0.56f, 560, 0.43f * 560, 0.55f * 560},
        {0.2f, 450, 0.43f * 450, 0.55f * 450},  // never narrower than 0.45
    };
    for (const Case& c : cases) {
        const ParamListLayout l = compute_param_list_layout({0, 0, 1000, 600}, 15, c.ratio, false);
        EXPECT_NEAR(l.content_width, c.content, 1e-3) << c.ratio;
        EXPECT_NEAR(l.value_left, c.value_left, 1e-3) << c.ratio;
        EXPECT_NEAR(l.value_width, c.value_width, 1e-3) << c.ratio;
        EXPECT_NEAR(l.label_clip(0).right(), c.value_left - 8, 1e-3) << c.ratio;
    }
}

TEST(ParamList, SelectedRowIsTintedAndItsValueIsTheCursorCell) {
    TrackerModel model;
    RecordingPainter p;
    const auto rows = numbered_rows(5);
    draw_param_list_screen_with_ratio(p, {0, 0, 800, 500}, "TITLE", rows, 3, model, 1.0f);

    const DrawnText* title = p.find_text("TITLE");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->colour, THEME[CURSOR]);
    EXPECT_EQ(p.find_text("LABEL 3")->colour, THEME[CURSOR]);
    EXPECT_EQ(p.find_text("LABEL 2")->colour, THEME[TEXT_PRIMARY]);
    EXPECT_EQ(p.find_text("03")->colour, THEME[BACKGROUND]);  // text on the cyan cursor cell
    EXPECT_EQ(p.find_text("02")->colour, THEME[TEXT_PRIMARY]);

    // Row fills across the content width: rows 0, 2 and 4 in BEAT HIGHLIGHT, the selected row 3 tinted.
    std::vector<Colour> row_fills;
    // Picks out the row fills by shape: the full content width, too low to be the body's
    // background, and not at the very top where the title bar is.
    for (const DrawnRect& r : p.rects)
        if (r.r.w == 800 && r.r.h < 100 && r.r.y > 0) row_fills.push_back(r.fill);
    // The fills are compared in drawing order, for rows 0, 2, 3 and 4. Row 1 has none, being
    // neither even nor selected.
    EXPECT_EQ(row_fills, (std::vector<Colour>{THEME[BEAT_HIGHLIGHT], THEME[BEAT_HIGHLIGHT],
                                              at_opacity(THEME[CURSOR], 0.12f), THEME[BEAT_HIGHLIGHT]}));
    EXPECT_EQ(p.find_text("MADE"), nullptr);  // no footer asked for
}

TEST(ParamList, ALongListScrollsToKeepTheSelectedRowOnScreen) {
    // 200 pt high: rows from 30 at 20 pt each, so 8 of 12 rows fit.
    TrackerModel model;
    const auto rows = numbered_rows(12);
    // The range in the title counts from 1, while first_shown and last_shown count from 0.
    // Selecting row 9 makes it the last of eight, so the first is 9 - 7 = 2 and the title says
    // 3-10. The 99 matches no row, so the view stops at the last eight and no label is
    // highlighted.
    struct Case {
        std::size_t selected;
        const char* range;
        int first_shown, last_shown;
    } cases[] = {
        {0, "T   1-8/12", 0, 7},    {7, "T   1-8/12", 0, 7},    {9, "T   3-10/12", 2, 9},
        {11, "T   5-12/12", 4, 11}, {99, "T   5-12/12", 4, 11},  // no selection: the list's end stays put
    };
    for (const Case& c : cases) {
        RecordingPainter p;
        draw_param_list_screen_with_ratio(p, {0, 0, 600, 200}, "T", rows, c.selected, model, 1.0f);
        EXPECT_NE(p.find_text(c.range), nullptr) << c.selected;
        for (int i = 0; i < 12; ++i) {
            const DrawnText* label = p.find_text("LABEL " + std::to_string(i));
            const bool shown = i >= c.first_shown && i <= c.last_shown;
            // Compares both ways: a row inside the range must be drawn and a row outside it must
            // not. Being an ASSERT, it also guards the use of label below.
            ASSERT_EQ(label != nullptr, shown) << c.selected << " row " << i;
            if (!shown) continue;
            EXPECT_LE(label->at.y, 200) << c.selected << " row " << i;
            EXPECT_EQ(label->colour,
                      static_cast<std::size_t>(i) == c.selected ? THEME[CURSOR] : THEME[TEXT_PRIMARY]);
        }
    }
    // A list that fits keeps its plain title.
    RecordingPainter p;
    // Twelve rows need at least 240 points, which a body 400 high can give, so the title carries
    // no range.
    draw_param_list_screen_with_ratio(p, {0, 0, 600, 400}, "T", rows, 11, model, 1.0f);
    EXPECT_NE(p.find_text("T"), nullptr);
    EXPECT_NE(p.find_text("LABEL 0"), nullptr);
}

TEST(ParamList, FooterTextsSitInTheBottomBand) {
    TrackerModel model;
    RecordingPainter p;
    const auto rows = numbered_rows(3);
    // The body is offset from the origin, so a footer placed without regard to the body's position
    // would fail the checks below.
    draw_param_list_screen_with_ratio(p, {10, 20, 800, 500}, "T", rows, 0, model, 1.0f,
                                      ParamListFooter{"LEFT TEXT", "RIGHT TEXT"});
    const DrawnText* left = p.find_text("LEFT TEXT");
    const DrawnText* right = p.find_text("RIGHT TEXT");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->colour, THEME[SCOPE]);
    EXPECT_EQ(right->colour, THEME[ACCENT]);
    // The body ends at 20 + 500 = 520 and the footer band is 26 high, so its texts are centred 13
    // above that. They stand 16 in from the sides: 10 + 16 = 26 on the left and 810 - 16 = 794 on
    // the right.
    EXPECT_EQ(left->at, (Vec2{26, 520 - 13}));
    EXPECT_EQ(right->at, (Vec2{794, 520 - 13}));
    EXPECT_EQ(right->align, TextAlign::RightCentre);
    EXPECT_NEAR(left->size, 11.44f * 20 / 14, 1e-3);  // grown with the rows' 20-pt text
    EXPECT_EQ(right->size, left->size);
    ASSERT_FALSE(p.lines.empty());
    // The rule on top of the footer is the last line drawn. It lies at 520 - 26 = 494 and stops 10
    // short of the body on both sides.
    EXPECT_EQ(p.lines.back().points, (std::vector<Vec2>{{20, 494}, {800, 494}}));
}

}  // namespace
}  // namespace kilnmoth
