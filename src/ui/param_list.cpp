/*
 * Lays out and paints a scrolling list of label and value rows under a title bar, with an optional
 * footer. compute_param_list_layout sizes the rows for the whole list, param_list_window picks
 * which of them to show, and the draw function paints that window and returns the layout it used.
 * The layout's row functions count positions on the screen, not entries in the list; adding
 * window.first leads from one to the other.
 */
#include "ui/param_list.h"

#include <algorithm>
#include <cmath>

#include "ui/fitted_text.h"
#include "ui/grid_cell.h"
#include "ui/list_window.h"
#include "ui/titled_panel.h"

namespace kilnmoth {

namespace {

constexpr float LABEL_INSET = 16.0f;
constexpr float FOOTER_TEXT_SIZE = 11.44f;
constexpr float LABEL_FLOOR = 9.0f;

}  // namespace

Rect ParamListLayout::row(std::size_t i) const {
    return {panel.x, list_top + static_cast<float>(i) * row_height, content_width, row_height};
}

Rect ParamListLayout::value_cell(std::size_t i) const {
    return {value_left, list_top + static_cast<float>(i) * row_height, value_width, row_height};
}

Rect ParamListLayout::label_clip(std::size_t i) const {
    const float left = panel.x + LABEL_INSET;
    return {left, list_top + static_cast<float>(i) * row_height, std::max(value_left - 8 - left, 0.0f),
            row_height};
}

ParamListLayout compute_param_list_layout(const Rect& r, std::size_t row_count, float ratio,
                                          bool has_footer) {
    ParamListLayout l;
    l.panel = r;
    l.title_bottom = r.y + title_bar_height(r.h);
    l.list_top = l.title_bottom + 4;
    const float list_bottom = r.bottom() - (has_footer ? PARAM_LIST_FOOTER_HEIGHT : 0.0f);
    // An empty list counts as one row, which avoids a division by zero. With 500 of space, 10 rows
    // would be 50 high and stop at 44, 20 rows get 25, and 30 rows would get 16.7 but stay at 20,
    // so only 25 of them fit.
    const float rows = static_cast<float>(std::max<std::size_t>(row_count, 1));
    l.row_height = std::clamp((list_bottom - l.list_top) / rows, 20.0f, 44.0f);
    l.text_size = std::clamp(0.54f * l.row_height, 10.0f, 20.0f);
    l.content_width = std::clamp(ratio, 0.45f, 1.0f) * r.w;
    // A narrowed list gives its labels a little more of the row.
    const bool full = ratio >= 0.99f;
    const float label_fraction = full ? 0.40f : 0.43f;
    const float value_fraction = full ? 0.56f : 0.55f;
    // A full-width panel of 800 puts the values 320 from its left and makes them 448 wide, leaving
    // 32 free at the right.
    l.value_left = r.x + l.content_width * label_fraction;
    l.value_width = l.content_width * value_fraction;
    if (has_footer)
        l.footer = Rect{r.x, r.bottom() - PARAM_LIST_FOOTER_HEIGHT, r.w, PARAM_LIST_FOOTER_HEIGHT};
    return l;
}

ParamListWindow param_list_window(const ParamListLayout& l, std::size_t row_count, std::size_t selected_row) {
    const float list_bottom = l.footer ? l.footer->y : l.panel.bottom();
    // The floor drops a row that would show only in part. The minimum of 1 keeps one row even
    // without room for it, and keeps a negative quotient away from the conversion to size_t.
    const auto fitting =
        static_cast<std::size_t>(std::max(1.0f, std::floor((list_bottom - l.list_top) / l.row_height)));
    const std::size_t first = list_window_start(selected_row, row_count, fitting);
    // The inner min stops the unsigned subtraction from wrapping; an empty list shows 0 rows.
    return {first, std::min(fitting, row_count - std::min(first, row_count))};
}

ParamListLayout draw_param_list_screen_with_ratio(Painter& p, const Rect& r, std::string_view title,
                                                  std::span<const ParamListRow> rows,
                                                  std::size_t selected_row, const TrackerModel& model,
                                                  float ratio, const std::optional<ParamListFooter>& footer) {
    const ThemeColours th = derive_theme_colours(model.project.theme);
    const ParamListLayout l = compute_param_list_layout(r, rows.size(), ratio, footer.has_value());
    // Rows that do not fit at the smallest row height scroll with the cursor, as the browsers do, and
    // the title says which of them are shown.
    const ParamListWindow window = param_list_window(l, rows.size(), selected_row);
    // The range counts from 1: the first 25 of 30 rows read "1-25/30".
    std::string full_title(title);
    if (window.shown < rows.size())
        full_title += "   " + std::to_string(window.first + 1) + "-" +
                      std::to_string(window.first + window.shown) + "/" + std::to_string(rows.size());
    draw_titled_panel(p, r, full_title, th);
    const std::span<const ParamListRow> visible = rows.subspan(window.first, window.shown);
    // Labels that do not fit beside the values make all labels of the list a little smaller (never
    // below a legible size); one still too long is cut with "...".
    float label_size = l.text_size;
    for (const ParamListRow& row : visible)
        label_size = size_to_fit(p, row.label, label_size, l.label_clip(0).w, LABEL_FLOOR);
    for (std::size_t i = 0; i < visible.size(); ++i) {
        // Selection and stripes go by the row's place in the list, so a row keeps its stripe while
        // the list scrolls.
        const bool selected = window.first + i == selected_row;
        const Rect row = l.row(i);
        if (selected)
            p.rect(row, 0, at_opacity(th[CURSOR], 0.12f));
        else if ((window.first + i) % 2 == 0)
            p.rect(row, 0, th[BEAT_HIGHLIGHT]);
        const Rect clip = l.label_clip(i);
        p.text({clip.x, row.centre().y}, TextAlign::LeftCentre,
               fitted_text(p, visible[i].label, label_size, clip.w), label_size,
               selected ? th[CURSOR] : th[TEXT_PRIMARY], &clip);
        draw_grid_cell_with_playhead(p, l.value_cell(i), visible[i].value, l.text_size,
                                     {.is_cursor = selected, .is_playhead = false, .active = true}, th);
    }
    if (footer && l.footer) {
        // std::clamp needs an upper bound no lower than 1, so the band has to be at least 11.44 /
        // 0.65 = 17.6 high. A list text of 20 asks for 11.44 x 20 / 14 = 16.3.
        const Rect& band = *l.footer;
        // The footer's text grows with the rows' (from a list text of 14 pt), as high as its band allows.
        const float size =
            FOOTER_TEXT_SIZE * std::clamp(l.text_size / 14.0f, 1.0f, 0.65f * band.h / FOOTER_TEXT_SIZE);
        p.line({r.x + 10, band.y}, {r.right() - 10, band.y}, 1, th.grid_line);
        // The right text is measured first and never shortened; the left one gets what remains. On
        // a panel 800 wide with a right text of 300 that is 800 - 32 - 300 - 16 = 452, for two
        // margins and a gap of 16 each.
        const float right_w = p.measure_text(footer->right, size).x;
        p.text({r.x + 16, band.centre().y}, TextAlign::LeftCentre,
               fitted_text(p, footer->left, size, r.w - 32 - right_w - 16), size, th[SCOPE], &band);
        p.text({r.right() - 16, band.centre().y}, TextAlign::RightCentre, footer->right, size, th[ACCENT],
               &band);
    }
    return l;
}

}  // namespace kilnmoth
