// The theme's eight colours as drawing colours, and the colours derived from them every frame.
#pragma once

#include "project/project_records.h"
#include "ui/painter.h"

namespace kilnmoth {

enum ThemeColour : int {
    BACKGROUND = 0,
    PANEL = 1,
    BEAT_HIGHLIGHT = 2,
    TEXT_PRIMARY = 3,
    TEXT_MUTED = 4,
    CURSOR = 5,
    ACCENT = 6,
    SCOPE = 7,
};

constexpr Colour opaque(const Rgb& c) {
    return {c[0], c[1], c[2], 255};
}

// Channels and alpha each multiplied by k and rounded: a premultiplied colour (0.18 gives alpha 46).
Colour at_opacity(Colour c, float k);

struct ThemeColours {
    Colour c[NUM_THEME_COLOURS];
    Colour panel_tint;  // BACKGROUND + (PANEL - BACKGROUND) / 3, no darker than BACKGROUND
    Colour grid_line;   // BEAT HIGHLIGHT + (20, 20, 22), saturating
    Colour border;      // BEAT HIGHLIGHT + (45, 45, 48), saturating
    const Colour& operator[](ThemeColour i) const { return c[i]; }
};

ThemeColours derive_theme_colours(const ThemePalette& palette);

}  // namespace kilnmoth
