// The body panel with a title bar that the list screens and the Chain, Phrase and Table grids share.
#pragma once

#include <string_view>

#include "ui/painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

// Title bar height for a body of height h: clamp(0.08 h, 26, 44).
float title_bar_height(float body_height);

// Panel in `panel_tint` with a 1-pt border, then the title bar in PANEL with the title in CURSOR at
// its left. Returns the title bar's bottom edge.
float draw_titled_panel(Painter& painter, const Rect& body, std::string_view title,
                        const ThemeColours& theme);

}  // namespace kilnmoth
