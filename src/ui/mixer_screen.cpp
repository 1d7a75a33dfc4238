/*
 * Draws the mixer in two steps: compute_mixer_layout turns the body rectangle into column, fader
 * and row measures, then draw_mixer_screen walks the tracks, drawing a header, a slot with fader
 * and meter, and a column of value cells. Solo is looked up over the whole mixer first, since one
 * strip's solo changes how the others look. The row labels, strip_cell_text and the cursor's row
 * share one row order and must change together.
 */
#include "ui/mixer_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "ui/grid_cell.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

namespace {

constexpr float SILENCED_BAR_OPACITY = 0.18f;

constexpr std::array<std::string_view, MIXER_ROWS> ROW_LABELS = {"VOL", "PAN", "M/S", "CHO", "DLY", "REV"};

// Row 2 packs both flags into two places: a muted strip reads "M-", a soloed one "-S", one with
// both "MS".
std::string strip_cell_text(const ChannelStrip& s, int row) {
    switch (row) {
        case 0:
            return hex_byte(s.volume);
        case 1:
            return hex_byte(s.pan);
        case 2:
            return std::string(s.mute ? "M" : "-") + (s.solo ? "S" : "-");
        case 3:
            return hex_byte(s.send_chorus);
        case 4:
            return hex_byte(s.send_delay);
        default:
            return hex_byte(s.send_reverb);
    }
}

// A bar growing upwards from the slot's floor over `fraction` of its inner height.
void draw_bar(Painter& p, const Rect& slot, float left, float right, float fraction, Colour colour) {
    // The 4 leaves 2 free above and below a full bar: in a slot 100 high, a fraction of 0.5 gives
    // a bar 48 high. Clamping keeps a peak above 1 inside the slot.
    const float height = std::clamp(fraction, 0.0f, 1.0f) * (slot.h - 4);
    if (height <= 0) return;
    const float floor = slot.bottom() - 2;
    p.rect(Rect::from_corners(left, floor - height, right, floor), 1, colour);
}

}  // namespace

Rect MixerLayout::fader_slot(int track) const {
    const float x0 = column_left(track);
    const float fader_area = fader_bottom - header_bottom;
    // 0.18 of the column stays free on each side (0.18 + 0.64 + 0.18 = 1), which centres the slot
    // under its header.
    return {x0 + 0.18f * column_width, header_bottom + 6, 0.64f * column_width, fader_area - 12};
}

Rect MixerLayout::cell(int track, int row) const {
    return Rect{column_left(track), fader_bottom + static_cast<float>(row) * row_height, column_width,
                row_height}
        .shrunk(1, 1);
}

// Later measures use earlier ones, so the order matters. A body of 1280 x 720 gives a label column
// of 83.2, tracks 74.8 wide, a header of 38 (54 before clamping), a fader area of 259.2 and rows
// of (720 - 38 - 259.2) / 6 = 70.5; the text would be 24.7 by column width and stops at 18.
MixerLayout compute_mixer_layout(const Rect& body) {
    MixerLayout l;
    l.body = body;
    l.label_width = std::clamp(0.065f * body.w, 52.0f, 96.0f);
    l.column_width = (body.w - l.label_width) / NUM_TRACKS;
    l.header_bottom = body.y + std::clamp(0.075f * body.h, 24.0f, 38.0f);
    l.fader_bottom = l.header_bottom + std::clamp(0.36f * body.h, 80.0f, 260.0f);
    l.row_height = std::max((body.bottom() - l.fader_bottom) / MIXER_ROWS, 16.0f);
    l.text_size = std::clamp(std::min(0.33f * l.column_width, 0.62f * l.row_height), 8.0f, 18.0f);
    return l;
}

void draw_mixer_screen(Painter& p, const Rect& body, const TrackerModel& model) {
    const ThemeColours th = derive_theme_colours(model.project.theme);
    const MixerLayout l = compute_mixer_layout(body);
    p.rect(body, 2, th.panel_tint, 1, th.border);

    for (int r = 0; r < MIXER_ROWS; ++r) {
        const float y = l.fader_bottom + (static_cast<float>(r) + 0.5f) * l.row_height;
        const bool cursor_row = model.cursors[ScreenId::Mixer].row == static_cast<std::size_t>(r);
        p.text({body.x + l.label_width * 0.5f, y}, TextAlign::Centre, ROW_LABELS[r], l.text_size,
               cursor_row ? th[CURSOR] : th[TEXT_MUTED]);
    }

    // Solo dims only strips that are neither soloed nor muted: with track 3 soloed, a plain track
    // 1 dims, while a muted track 2 keeps active cells and shows its state by an empty fader and
    // its M.
    const bool any_solo = std::any_of(model.project.mixer.begin(), model.project.mixer.end(),
                                      [](const ChannelStrip& s) { return s.solo; });
    for (int t = 0; t < NUM_TRACKS; ++t) {
        const ChannelStrip& strip = model.project.mixer[t];
        // Another track's solo silences this one, as the engine mixes: drawn dimmed.
        const bool silenced = any_solo && !strip.solo && !strip.mute;
        const float x0 = l.column_left(t);
        const bool cursor_track = model.cursors[ScreenId::Mixer].col == static_cast<std::size_t>(t);
        const Rect header =
            Rect::from_corners(x0 + 1, body.y + 1, x0 + l.column_width - 1, l.header_bottom - 1);
        p.rect(header, 1, cursor_track ? at_opacity(th[CURSOR], 0.22f) : th[PANEL]);
        char name[8];
        std::snprintf(name, sizeof name, "T%02d", t + 1);
        p.text(header.centre(), TextAlign::Centre, name, l.text_size,
               cursor_track ? th[CURSOR]
               : silenced   ? th[TEXT_MUTED]
                            : th[TEXT_PRIMARY],
               &header);

        const Rect slot = l.fader_slot(t);
        p.rect(slot, 2, th[BACKGROUND], 1, th.grid_line);
        // Fader to the left of the middle, meter to the right, with a gap of 2 between them.
        const float mid = slot.centre().x;
        // A muted strip's fader reads empty; its meter keeps showing what the engine reports.
        draw_bar(p, slot, slot.x + 2, mid - 1, strip.mute ? 0.0f : strip.volume / 255.0f,
                 at_opacity(th[CURSOR], silenced ? SILENCED_BAR_OPACITY : 0.55f));
        draw_bar(p, slot, mid + 1, slot.right() - 2, model.telemetry.track_peaks[t],
                 strip.solo ? th[ACCENT] : th[SCOPE]);

        for (int r = 0; r < MIXER_ROWS; ++r)
            draw_grid_cell_with_playhead(p, l.cell(t, r), strip_cell_text(strip, r), l.text_size,
                                         {.is_cursor = cursor_track && model.cursors[ScreenId::Mixer].row ==
                                                                           static_cast<std::size_t>(r),
                                          .is_playhead = false,
                                          .active = !silenced},
                                         th);
    }
}

}  // namespace kilnmoth
