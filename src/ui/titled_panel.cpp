#include "ui/titled_panel.h"

#include <algorithm>

namespace kilnmoth {

float title_bar_height(float body_height) {
    return std::clamp(0.08f * body_height, 26.0f, 44.0f);
}

float draw_titled_panel(Painter& p, const Rect& body, std::string_view title, const ThemeColours& th) {
    p.rect(body, 2, th.panel_tint, 1, th.border);
    const float th_h = title_bar_height(body.h);
    const Rect bar{body.x, body.y, body.w, th_h};
    p.rect(bar, 2, th[PANEL]);
    p.text({body.x + 14, bar.centre().y}, TextAlign::LeftCentre, title,
           std::clamp(0.48f * th_h, 11.0f, 20.0f), th[CURSOR], &body);
    return bar.bottom();
}

}  // namespace kilnmoth
