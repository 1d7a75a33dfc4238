#include "ui/titled_panel.h"

#include <algorithm>

#include "ui/fitted_text.h"

namespace kilnmoth {

namespace {

constexpr float TITLE_FLOOR = 10.0f;

}  // namespace

float title_bar_height(float body_height) {
    return std::clamp(0.08f * body_height, 26.0f, 44.0f);
}

float draw_titled_panel(Painter& p, const Rect& body, std::string_view title, const ThemeColours& th) {
    p.rect(body, 2, th.panel_tint, 1, th.border);
    const float th_h = title_bar_height(body.h);
    const Rect bar{body.x, body.y, body.w, th_h};
    p.rect(bar, 2, th[PANEL]);
    // A long title on a narrow window gets smaller, then is cut with "...", rather than running on.
    const FittedText fitted =
        shrink_to_fit(p, title, std::clamp(0.48f * th_h, 11.0f, 20.0f), body.w - 28, TITLE_FLOOR);
    p.text({body.x + 14, bar.centre().y}, TextAlign::LeftCentre, fitted.text, fitted.size, th[CURSOR], &body);
    return bar.bottom();
}

}  // namespace kilnmoth
