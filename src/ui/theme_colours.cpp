/*
 * Builds the drawing colours from a palette: its entries made opaque, plus a panel tint, grid line
 * and border derived from them.
 */
#include "ui/theme_colours.h"

#include <algorithm>
#include <cmath>

namespace kilnmoth {

namespace {
uint8_t saturating_add(uint8_t a, int b) {
    return static_cast<uint8_t>(std::min(255, a + b));
}

Colour offset(const Rgb& base, int dr, int dg, int db) {
    return {saturating_add(base[0], dr), saturating_add(base[1], dg), saturating_add(base[2], db), 255};
}
}  // namespace

Colour at_opacity(Colour c, float k) {
    auto scale = [k](uint8_t v) {
        return static_cast<uint8_t>(std::clamp(std::lround(static_cast<float>(v) * k), 0L, 255L));
    };
    return {scale(c.r), scale(c.g), scale(c.b), scale(c.a)};
}

ThemeColours derive_theme_colours(const ThemePalette& palette) {
    ThemeColours t{};
    for (int i = 0; i < NUM_THEME_COLOURS; ++i) t.c[i] = opaque(palette.rgb[i]);
    const Rgb& bg = palette.rgb[BACKGROUND];
    const Rgb& panel = palette.rgb[PANEL];
    // Moves a third of the way to the panel colour, 20 towards 50 giving 30; a channel where the
    // panel is darker stays at the background.
    auto tint = [&](int ch) {
        const int diff = panel[ch] > bg[ch] ? panel[ch] - bg[ch] : 0;
        return saturating_add(bg[ch], diff / 3);
    };
    t.panel_tint = {tint(0), tint(1), tint(2), 255};
    t.grid_line = offset(palette.rgb[BEAT_HIGHLIGHT], 20, 20, 22);
    t.border = offset(palette.rgb[BEAT_HIGHLIGHT], 45, 45, 48);
    return t;
}

}  // namespace kilnmoth
