/*
 * Checks the colours that derive_theme_colours works out from a palette, first for the default one
 * and then for extreme entries, and how at_opacity fades a colour.
 */
#include "ui/theme_colours.h"

#include <gtest/gtest.h>

namespace kilnmoth {
namespace {

TEST(ThemeColours, DerivedFromThePalette) {
    ThemePalette p;
    ThemeColours t = derive_theme_colours(p);
    EXPECT_EQ(t.panel_tint, (Colour{0x14, 0x14, 0x16, 255}));  // 10 + (1C - 10) / 3
    EXPECT_EQ(t.grid_line, (Colour{0x3A, 0x3A, 0x42, 255}));
    EXPECT_EQ(t.border, (Colour{0x53, 0x53, 0x5C, 255}));

    p.rgb[PANEL] = {0x00, 0x00, 0x00};  // darker than the background: no tint
    // Near white, so the lighter border must stop at 255 in each channel and not wrap round.
    p.rgb[BEAT_HIGHLIGHT] = {250, 250, 250};
    t = derive_theme_colours(p);
    EXPECT_EQ(t.panel_tint, opaque(p.rgb[BACKGROUND]));
    EXPECT_EQ(t.border, (Colour{255, 255, 255, 255}));
}

TEST(ThemeColours, OpacityScalesChannelsAndAlpha) {
    // Alpha is 255 times the opacity, rounded to nearest: 0.10 gives 25.5 and so 26, 0.55 gives
    // 140.25 and so 140.
    for (auto [k, alpha] : {std::pair{0.10f, 26},
                            {0.12f, 31},
                            {0.18f, 46},
                            {0.22f, 56},
                            {0.24f, 61},
                            {0.25f, 64},
                            {0.28f, 71},
                            {0.55f, 140},
                            {0.90f, 230}}) {
        EXPECT_EQ(at_opacity(Colour{255, 255, 255, 255}, k).a, alpha) << k;
    }
    // The colour channels shrink along with alpha, so the result is premultiplied.
    EXPECT_EQ(at_opacity(Colour{100, 50, 0, 255}, 0.5f), (Colour{50, 25, 0, 128}));
}

}  // namespace
}  // namespace kilnmoth
