/*
 * Paints a value cell in one of three styles and settles what happens to a text too wide for it.
 * The text is measured once and compared with the room inside the cell: a text that fits is
 * centred, while a longer one scrolls under the cursor, is clipped at the playhead, or is cut with
 * "..." elsewhere. The scroll position follows from the clock and the overflow alone, so no state
 * is kept between frames.
 */
#include "ui/grid_cell.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "project/utf8_text.h"

namespace kilnmoth {

namespace {

constexpr float MARQUEE_SPEED = 45.0f;  // points per second
constexpr float MARQUEE_HOLD_S = 1.0f;  // at each end
constexpr int MOVING_REPAINT_MS = 33;   // about 30 fps while the text moves
constexpr float TEXT_PAD = 5.0f;        // a left-aligned text starts this far inside the cell
constexpr Colour WHITE{255, 255, 255, 255};

constexpr float SELECTION_OPACITY = 0.18f;

struct CellGeometry {
    Rect inner;
    float available;  // width a text may take and still be centred
};

// The 10 taken off is TEXT_PAD on both sides. A cell of 60 x 20 is inset by 3 and 1.6, giving an
// inner box of 54 x 16.8 and 44 points for text. The floor of 4 keeps the room positive in tiny
// cells.
CellGeometry cell_geometry(const Rect& cell) {
    const float ix = std::clamp(0.05f * cell.w, 1.5f, 4.0f);
    const float iy = std::clamp(0.08f * cell.h, 1.0f, 2.5f);
    const Rect inner = cell.shrunk(ix, iy);
    return {inner, std::max(inner.w - 10.0f, 4.0f)};
}

int ceil_ms(double seconds) {
    // Rounds up so that the repaint does not come before the change it waits for; the minimum of 1
    // avoids a zero delay.
    return std::max(1, static_cast<int>(std::ceil(seconds * 1000.0)));
}

// TEXT MUTED with each channel at two thirds: an empty cell recedes behind the values.
Colour dimmed(Colour c) {
    // The products are computed as int, so 200 x 2 does not wrap; the channel becomes 133.
    return {static_cast<uint8_t>(c.r * 2 / 3), static_cast<uint8_t>(c.g * 2 / 3),
            static_cast<uint8_t>(c.b * 2 / 3), 255};
}

void draw_cursor_cell(Painter& p, const CellGeometry& g, std::string_view text, float size, float text_w,
                      bool is_playhead, const ThemeColours& th, double wall_seconds) {
    p.rect(g.inner, 2, th[CURSOR], 1.5f, is_playhead ? th[ACCENT] : WHITE);
    const float y = g.inner.centre().y;
    if (text_w <= g.available) {
        p.text(g.inner.centre(), TextAlign::Centre, text, size, th[BACKGROUND], &g.inner);
        return;
    }
    const MarqueePosition m = marquee_position(text_w - g.available, wall_seconds);
    // At full offset the text's right end stands TEXT_PAD inside the box, matching the gap on the
    // left at the start. Clipping to the inner box hides the rest.
    p.text({g.inner.x + TEXT_PAD - m.offset, y}, TextAlign::LeftCentre, text, size, th[BACKGROUND], &g.inner);
    p.request_repaint_after_ms(m.next_change_ms);
}

// An overlong text is neither scrolled nor cut here: it starts at the left and the clip ends it,
// so no repaint is requested.
void draw_playhead_cell(Painter& p, const CellGeometry& g, std::string_view text, float size, float text_w,
                        const ThemeColours& th) {
    p.rect(g.inner, 2, at_opacity(th[ACCENT], 0.28f), 1.5f, th[ACCENT]);
    if (text_w <= g.available)
        p.text(g.inner.centre(), TextAlign::Centre, text, size, th[ACCENT], &g.inner);
    else
        p.text({g.inner.x + TEXT_PAD, g.inner.centre().y}, TextAlign::LeftCentre, text, size, th[ACCENT],
               &g.inner);
}

void draw_plain_cell(Painter& p, const Rect& cell, const CellGeometry& g, std::string_view text, float size,
                     float text_w, bool active, const ThemeColours& th) {
    const Colour colour = active ? th[TEXT_PRIMARY] : dimmed(th[TEXT_MUTED]);
    if (text_w <= g.available) {
        p.text(cell.centre(), TextAlign::Centre, text, size, colour, &cell);
        return;
    }
    const std::optional<std::string> cut = truncate_with_ellipsis(p, text, size, g.available);
    // When not even one character fits beside the dots, the whole text is drawn and the cell's
    // edge clips it.
    p.text({g.inner.x + TEXT_PAD, g.inner.centre().y}, TextAlign::LeftCentre,
           cut ? std::string_view(*cut) : text, size, colour, &cell);
}

}  // namespace

double wall_clock_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

MarqueePosition marquee_position(float overflow, double wall_seconds) {
    // An overflow of 90 points scrolls for 2 s in a cycle of 4 s: at 0.25 s the offset is 0 with
    // 750 ms to wait, at 2 s it is 45, and at 3.5 s it is 90 with 500 ms left. An overflow below
    // 45 moves more slowly, since the scroll lasts at least 1 s.
    const double scroll_s = std::max(static_cast<double>(overflow) / MARQUEE_SPEED, 1.0);
    const double cycle = scroll_s + 2 * MARQUEE_HOLD_S;
    const double phase = wall_seconds > 0 ? std::fmod(wall_seconds, cycle) : 0.0;
    if (phase < MARQUEE_HOLD_S) return {0.0f, ceil_ms(MARQUEE_HOLD_S - phase)};
    if (phase > scroll_s + MARQUEE_HOLD_S) return {overflow, ceil_ms(cycle - phase)};
    return {static_cast<float>(overflow * (phase - MARQUEE_HOLD_S) / scroll_s), MOVING_REPAINT_MS};
}

// Call this only for a text already found too wide: a character is dropped before the first
// measurement, so even a fitting text would be shortened.
std::optional<std::string> truncate_with_ellipsis(Painter& p, std::string_view text, float size,
                                                  float width) {
    size_t end = text.size();
    while (end > 0) {
        // Back over one whole character; a text that does not end in valid UTF-8 loses one byte.
        const std::optional<Utf8CodePoint> last = decode_last_utf8(text.substr(0, end));
        end -= last ? last->length : 1;
        if (end == 0) break;
        std::string candidate = std::string(text.substr(0, end)) + "...";
        if (p.measure_text(candidate, size).x <= width) return candidate;
    }
    return std::nullopt;
}

void draw_grid_cell_with_playhead(Painter& p, const Rect& cell, std::string_view text, float font_size,
                                  GridCellFlags flags, const ThemeColours& theme, double wall_seconds) {
    const CellGeometry g = cell_geometry(cell);
    const float text_w = p.measure_text(text, font_size).x;
    // Painted first so that the cell's own style lies over it. Below, the cursor outranks the
    // playhead, and a cell that is both keeps a trace of the playhead in its border.
    if (flags.is_selected) p.rect(g.inner, 2, at_opacity(theme[CURSOR], SELECTION_OPACITY));
    if (flags.is_cursor)
        draw_cursor_cell(p, g, text, font_size, text_w, flags.is_playhead, theme, wall_seconds);
    else if (flags.is_playhead)
        draw_playhead_cell(p, g, text, font_size, text_w, theme);
    else
        draw_plain_cell(p, cell, g, text, font_size, text_w, flags.active, theme);
}

}  // namespace kilnmoth
