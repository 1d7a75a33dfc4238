/*
 * Fits a text to a width by choosing a shorter wording, shrinking the type or cutting with "...",
 * measuring with the painter that will draw it.
 */
#include "ui/fitted_text.h"

#include <algorithm>

#include "ui/grid_cell.h"

namespace kilnmoth {

std::string fitted_text(Painter& p, std::string_view text, float size, float width) {
    if (p.measure_text(text, size).x <= width) return std::string(text);
    return truncate_with_ellipsis(p, text, size, width).value_or(std::string());
}

std::string first_fitting(Painter& p, std::initializer_list<std::string_view> wordings, float size,
                          float width) {
    for (std::string_view w : wordings)
        if (p.measure_text(w, size).x <= width) return std::string(w);
    return wordings.size() == 0 ? std::string() : fitted_text(p, *(wordings.end() - 1), size, width);
}

float size_to_fit(Painter& p, std::string_view text, float size, float width, float floor) {
    const float w = p.measure_text(text, size).x;
    // The second test prevents a division by zero when an empty text meets a negative width.
    if (w <= width || w <= 0) return size;
    // Takes width to grow in proportion to size: a text 200 wide at 12 shrinks to 9 for a width of
    // 150, or stops at a floor of 10.
    return std::max(size * width / w, floor);
}

FittedText shrink_to_fit(Painter& p, std::string_view text, float size, float width, float floor) {
    const float fitted_size = size_to_fit(p, text, size, width, floor);
    return {fitted_text(p, text, fitted_size, width), fitted_size};
}

}  // namespace kilnmoth
