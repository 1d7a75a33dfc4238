// Texts made to fit a width: the screens' fixed texts shorten rather than run past their panel.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/painter.h"

namespace kilnmoth {

// The text itself when it fits in `width` at `size`, else its longest prefix followed by "...",
// else nothing.
std::string fitted_text(Painter& painter, std::string_view text, float size, float width);

// The first of the wordings (longest first) that fits; the last one cut with "..." when none does.
std::string first_fitting(Painter& painter, std::initializer_list<std::string_view> wordings, float size,
                          float width);

// `size`, or smaller so that `text` fits in `width`, but never below `floor`.
float size_to_fit(Painter& painter, std::string_view text, float size, float width, float floor);

struct FittedText {
    std::string text;
    float size;
};
// Smaller down to `floor` so that `text` fits in `width`, then cut with "..." if it still does not.
FittedText shrink_to_fit(Painter& painter, std::string_view text, float size, float width, float floor);

}  // namespace kilnmoth
