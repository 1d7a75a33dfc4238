#include "ui/theme_screen.h"

#include <gtest/gtest.h>

#include "ui/recording_painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {
namespace {

TEST(ThemeScreen, CellsShowEachChannelAndTheCursorCell) {
    TrackerModel model;
    model.project.theme.rgb[BACKGROUND] = {255, 255, 255};  // an edit shows on the very next frame
    model.cursors[ScreenId::Theme].row = 5;
    model.cursors[ScreenId::Theme].col = 1;
    RecordingPainter p;
    const Rect body{0, 0, 1200, 700};
    draw_theme_screen(p, body, model);
    const ThemeColours th = derive_theme_colours(model.project.theme);

    for (const char* t : {"R:FF", "G:FF", "R:38", "B:FF", "RESET DEFAULT PALETTE", "SCOPE / METER"})
        EXPECT_NE(p.find_text(t), nullptr) << t;
    // The cursor cell is cursor row 5's G channel: its text is in BACKGROUND, now white.
    ASSERT_NE(p.find_text("G:E5"), nullptr);
    EXPECT_EQ(p.find_text("G:E5")->colour, (Colour{255, 255, 255, 255}));
    EXPECT_EQ(p.find_text("CURSOR / CYAN")->colour, th[CURSOR]);
    EXPECT_EQ(p.find_text("ACCENT AMBER")->colour, th[TEXT_PRIMARY]);

    // Swatches: each palette colour, opaque, with a TEXT PRIMARY border.
    const ThemeScreenLayout l = compute_theme_screen_layout(body);
    int swatches = 0;
    for (const DrawnRect& r : p.rects)
        if (r.r == l.swatch(0)) {
            EXPECT_EQ(r.fill, (Colour{255, 255, 255, 255}));
            EXPECT_EQ(r.border, th[TEXT_PRIMARY]);
            ++swatches;
        }
    EXPECT_EQ(swatches, 1);
}

}  // namespace
}  // namespace kilnmoth
