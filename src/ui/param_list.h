// The labelled list that the instrument, mapping, project and effect screens are drawn with: a titled
// panel, one row per parameter with its label on the left and its value in a cell on the right,
// optionally narrowed (ratio) to leave room for a side panel, and an optional two-text footer.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "state/tracker_model.h"
#include "ui/painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

struct ParamListRow {
    std::string label;
    std::string value;  // drawn by the cell painter
};

struct ParamListFooter {
    std::string left;   // SCOPE, at the left
    std::string right;  // ACCENT, right-aligned
};

inline constexpr float PARAM_LIST_FOOTER_HEIGHT = 26.0f;

// Where everything of a list goes; the screens with side panels read it too.
struct ParamListLayout {
    Rect panel;
    float title_bottom = 0;
    float list_top = 0;
    float row_height = 0;     // clamp(list height / rows, 20, 44): long lists scroll
    float text_size = 0;      // clamp(0.54 row height, 10, 20)
    float content_width = 0;  // clamp(ratio, 0.45, 1) x panel width
    float value_left = 0;
    float value_width = 0;
    std::optional<Rect> footer;  // the 26-pt band at the bottom

    Rect row(std::size_t i) const;         // across the content width
    Rect value_cell(std::size_t i) const;  // the row's value column
    Rect label_clip(std::size_t i) const;  // from the label start to 8 pt before the value column
};

ParamListLayout compute_param_list_layout(const Rect& r, std::size_t row_count, float ratio, bool has_footer);

// The rows on screen when a list is longer than its panel holds: `shown` rows from `first`, always
// including the selected row.
struct ParamListWindow {
    std::size_t first = 0;
    std::size_t shown = 0;
};
ParamListWindow param_list_window(const ParamListLayout& l, std::size_t row_count, std::size_t selected_row);

// Draws the list, scrolled so that the selected row is on screen. `selected_row` gets the cursor (a
// value past the rows selects none); the theme comes from the model. Returns the layout it used (its
// row(i) is the i-th row on screen).
ParamListLayout draw_param_list_screen_with_ratio(
    Painter& painter, const Rect& r, std::string_view title, std::span<const ParamListRow> rows,
    std::size_t selected_row, const TrackerModel& model, float ratio,
    const std::optional<ParamListFooter>& footer = std::nullopt);

}  // namespace kilnmoth
