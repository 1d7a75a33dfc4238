// The drum matrix: the kit's sixteen pads in a 4 x 4 grid (pad 0 bottom left), each flashing amber
// when struck, with the selected pad's details in the info bar.
#include <algorithm>
#include <cstdio>

#include "ui/fitted_text.h"
#include "ui/instrument_readings.h"
#include "ui/instrument_side_panels.h"

namespace kilnmoth {

namespace {

constexpr Colour WHITE{255, 255, 255, 255};
constexpr float PAD_GAP = 5.0f;

// Per channel PANEL + (ACCENT - PANEL) x f.
Colour blend(Colour from, Colour to, float f) {
    // Works in float and cuts the fraction off: 40 towards 240 at f = 0.5 gives 140. The clamp
    // keeps the result within a byte even when f lies outside 0..1.
    auto mix = [f](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(
            std::clamp(static_cast<float>(a) + (static_cast<float>(b) - a) * f, 0.0f, 255.0f));
    };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), 255};
}

void draw_pad(Painter& p, const Rect& r, uint8_t pad, const DrumPadConfig& cfg, bool selected, float flash,
              const ThemeColours& th) {
    // A flash outranks the selection in the fill, while the frame below puts the selection first,
    // so a selected pad that is struck shows both.
    const Colour fill = flash > 0.01f ? blend(th[PANEL], th[ACCENT], flash)
                        : selected    ? th[BEAT_HIGHLIGHT]
                                      : th[PANEL];
    if (selected)
        p.rect(r, 3, fill, 2, th[ACCENT]);
    else if (flash > 0.05f)
        p.rect(r, 3, fill, 1.5f, th[CURSOR]);
    else
        p.rect(r, 3, fill, 1, th.grid_line);

    // Source 0 is the synthesised voice; any other value counts as a sample.
    const bool sampled = cfg.source != 0;
    p.text({r.x + 4, r.y + 8}, TextAlign::LeftCentre, hex_byte(pad), 9,
           selected ? th[ACCENT] : th[TEXT_MUTED], &r);
    p.text({r.right() - 4, r.y + 8}, TextAlign::RightCentre, sampled ? "SMP" : "SYN", 8.5f,
           sampled ? th[SCOPE] : th[CURSOR], &r);
    const Colour name_colour = flash > 0.3f ? WHITE
                               : selected   ? th[TEXT_PRIMARY]
                                            : at_opacity(th[TEXT_PRIMARY], 0.85f);
    const Vec2 centre = r.centre();
    p.text({centre.x, centre.y + 3}, TextAlign::Centre, DRUM_PAD_SHORT_NAMES[pad], 11, name_colour, &r);

    const float bar_y = r.bottom() - 4;
    // The bar's full length is the pad's width less 4 points at each side. On a pad 80 wide, level
    // 128 gives 128 / 255 x 72, about 36 points, and level 0 gives no length.
    const float bar_w = static_cast<float>(cfg.level) / 255.0f * (r.w - 8);
    p.line({r.x + 4, bar_y}, {r.x + 4 + bar_w, bar_y}, 1.5f, selected ? th[ACCENT] : th.border);
}

std::string pad_info(const TrackerModel& model, const DrumPadConfig& cfg) {
    // A pending instrument message takes the place of the pad details for as long as it is on
    // screen.
    if (const std::string_view message = instrument_message_on_screen(model); !message.empty())
        return std::string(message);
    const uint8_t pad = model.selected_pad % ROWS_PER_BLOCK;
    const std::string source(drum_pad_source_name(cfg, model.sample_bank));
    char buf[160];
    // snprintf needs terminated strings, hence the temporary std::string, which lives until the
    // call is done. A long source name is cut at the buffer's end instead of overrunning it.
    std::snprintf(buf, sizeof buf, "PAD %02X [%s] | %s | DEC:%02X LVL:%02X", pad,
                  std::string(DRUM_PAD_SHORT_NAMES[pad]).c_str(), source.c_str(), cfg.decay, cfg.level);
    return buf;
}

}  // namespace

void draw_drum_matrix(Painter& p, const Rect& panel, const TrackerModel& model, const ThemeColours& th) {
    p.rect(panel, 3, th[BACKGROUND], 1.5f, th.border);
    const float top = panel.y;
    constexpr std::string_view TITLE = "16 PAD DRUM MATRIX";
    p.text({panel.x + 10, top + 14}, TextAlign::LeftCentre, TITLE, 11, th[CURSOR], &panel);
    // The kit's voice limit and choke rule in what room the title leaves.
    const float rule_room = panel.w - 20 - p.measure_text(TITLE, 11).x - 8;
    // The wordings go from longest to shortest. When not even "8V" can be fitted or cut to the
    // room, the text comes back empty and the title stands alone.
    p.text({panel.right() - 10, top + 14}, TextAlign::RightCentre,
           first_fitting(p, {"POLY 8V | CHOKE: CHH>OHH", "8V | CHOKE: CHH>OHH", "8V"}, 9.5f, rule_room), 9.5f,
           th[TEXT_MUTED], &panel);
    p.line({panel.x + 8, top + 26}, {panel.right() - 8, top + 26}, 1, th.grid_line);

    // The remainder keeps the index inside the kit array whatever the active instrument is.
    const DrumKit& kit = model.project.drum_kits[model.active_instrument % NUM_INSTRUMENTS];
    // The 35 is two side margins of 10 plus three gaps of 5, so a panel 355 wide gives pads of 80.
    const float pad_w = (panel.w - 35) / 4;
    // The grid starts 32 below the panel's top and stops 34 above its bottom, 4 clear of the info
    // bar. The 15 is the three gaps between rows. The 140 floor keeps pads at least 31.25 high on
    // a short panel.
    const float pad_h = (std::max(panel.bottom() - 34 - (top + 32), 140.0f) - 15) / 4;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Screen rows run downwards but pad numbers run upwards: row 0, column 0 is pad 12 and
            // row 3, column 0 is pad 0.
            const auto pad = static_cast<uint8_t>((3 - row) * 4 + col);  // pads 12..15 on the top row
            const Rect r{panel.x + 10 + static_cast<float>(col) * (pad_w + PAD_GAP),
                         top + 32 + static_cast<float>(row) * (pad_h + PAD_GAP), pad_w, pad_h};
            draw_pad(p, r, pad, kit[pad], pad == model.selected_pad % ROWS_PER_BLOCK, model.pad_flash[pad],
                     th);
        }
    }

    const Rect info =
        Rect::from_corners(panel.x + 8, panel.bottom() - 30, panel.right() - 8, panel.bottom() - 2);
    p.rect(info, 2, th[PANEL], 1, th.grid_line);
    // The text starts 6 points inside the bar, and the 12 taken off its width leaves the same 6
    // free on the right.
    p.text({panel.x + 14, info.centre().y}, TextAlign::LeftCentre,
           fitted_text(p, pad_info(model, model.selected_pad_config()), 9.5f, info.w - 12), 9.5f, th[CURSOR],
           &info);
}

}  // namespace kilnmoth
