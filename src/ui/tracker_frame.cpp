/*
 * Draws the header bar, the oscilloscope inside it and the screen map overlay, and builds the
 * short text lines the header shows. draw_header takes its data from the HeaderView, falls back to
 * silent telemetry when none is given, and hands the same telemetry on to draw_oscilloscope.
 * Header positions come from the FrameLayout, while the overlay works its cells out from fixed
 * sizes. Nothing is remembered between frames: what is painted follows from the arguments.
 */
#include "ui/tracker_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "audio/external_clock_follower.h"
#include "state/screen_map.h"
#include "ui/status_line.h"

namespace kilnmoth {

namespace {

void draw_chip(Painter& p, const FrameLayout& l, const ThemeColours& th, ScreenId screen) {
    p.rect(l.chip, 2, th[CURSOR]);
    p.text(l.chip.centre(), TextAlign::Centre, screen_label(screen), l.title_size, th[BACKGROUND]);
}

void draw_column(Painter& p, const FrameLayout& l, float left, const Rect* clip, std::string_view line1,
                 Colour c1, std::string_view line2, Colour c2) {
    p.text({left, l.line1_y}, TextAlign::LeftCentre, line1, l.small_size, c1, clip);
    p.text({left, l.line2_y}, TextAlign::LeftCentre, line2, l.title_size, c2, clip);
}

void draw_indicators(Painter& p, const FrameLayout& l, const ThemeColours& th, const HeldModifiers& held,
                     bool transport_playing) {
    const struct {
        const char* label;
        int column, row;
        bool lit;
    } boxes[4] = {
        {"SHF", 0, 0, held.shift},
        {"OPT", 1, 0, held.opt},
        {"EDT", 0, 1, held.edit},
        {"PLY", 1, 1, held.play || transport_playing},
    };
    for (const auto& b : boxes) {
        const Rect r{l.indicators.x + static_cast<float>(b.column) * (l.indicator_w + 3),
                     l.indicators.y + static_cast<float>(b.row) * (l.indicator_h + 3), l.indicator_w,
                     l.indicator_h};
        p.rect(r, 2, b.lit ? th[ACCENT] : th[BACKGROUND], 1, b.lit ? th[ACCENT] : th.border);
        p.text(r.centre(), TextAlign::Centre, b.label, l.indicator_size,
               b.lit ? th[BACKGROUND] : th[TEXT_MUTED]);
    }
}

struct MapCell {
    const char* label;
    int column, row;
    ScreenId screen;
};
// Columns run from 0 to 5 and rows from 0 to 3, and the overlay's fixed panel size relies on that;
// a cell beyond them would be drawn outside the panel.
constexpr MapCell MAP_CELLS[NUM_SCREENS] = {
    {"MP", 0, 0, ScreenId::Mapping}, {"PR", 1, 0, ScreenId::Project},    {"TH", 2, 0, ScreenId::Theme},
    {"M", 0, 1, ScreenId::Mixer},    {"S", 1, 1, ScreenId::Song},        {"C", 2, 1, ScreenId::Chain},
    {"P", 3, 1, ScreenId::Phrase},   {"I", 4, 1, ScreenId::Instrument},  {"T", 5, 1, ScreenId::Table},
    {"FX", 3, 2, ScreenId::TrackFx}, {"MD", 4, 2, ScreenId::Modulators}, {"GF", 3, 3, ScreenId::GlobalFx},
};

}  // namespace

// Six ticks make a step and sixteen steps a group, and the group number wraps after 32. Step 309
// and tick 1856 give 309 / 16 = 19 (hex 13), 309 % 16 = 5 and 1856 % 6 = 2, so the text is PLAY
// 13:5.2.
std::string transport_line(uint64_t step_count, uint64_t tick_count) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "PLAY %02X:%01X.%01X", static_cast<unsigned>((step_count / 16) % 32),
                  static_cast<unsigned>(step_count % 16), static_cast<unsigned>(tick_count % 6));
    return buf;
}

// The track is counted from 0 and shown in decimal from 1, while the other three are shown
// unchanged in hex: 0, 10, 31 and 3 give T01 C0A P1F I03.
std::string context_line(int track, uint8_t chain, uint8_t phrase, uint8_t instrument) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "T%02d C%02X P%02X I%02X", track + 1, chain, phrase, instrument);
    return buf;
}

std::string export_progress_line(int percent) {
    return "EXPORT " + std::to_string(percent) + "%";
}

// With the transport stopped, one sample beyond 0.0005 on either side is enough, so a sound that
// is still ringing shows as live.
bool scope_is_live(bool transport_playing, const AudioTelemetry& telemetry) {
    if (transport_playing) return true;
    return std::any_of(telemetry.scope.begin(), telemetry.scope.end(), [](const StereoFrame& f) {
        return std::fabs(f.left) > 0.0005f || std::fabs(f.right) > 0.0005f;
    });
}

void draw_header(Painter& p, const FrameLayout& l, const ThemeColours& th, const HeaderView& v,
                 const HeldModifiers& held) {
    static const AudioTelemetry silent{};
    const AudioTelemetry& tel = v.telemetry ? *v.telemetry : silent;
    p.rect(l.header, 3, th[PANEL], 1, th.border);
    draw_chip(p, l, th, v.screen);

    const Rect transport_clip{l.transport_left, l.chip.y, l.transport_width, l.chip.h};
    const bool running = v.playing || tel.playing;
    // The order of these assignments is the priority: a recording overwrites an export, which
    // overwrites the play position or STANDBY.
    std::string transport = running ? transport_line(tel.step_count, tel.tick_count) : "STANDBY";
    Colour transport_colour = running ? th[SCOPE] : th[TEXT_MUTED];
    if (v.export_percent) {  // a background export says how far it got, over the play position
        transport = export_progress_line(*v.export_percent);
        transport_colour = th[ACCENT];
    }
    if (v.recording) {  // a running take goes over everything: finishing it rewrites an instrument
        transport = *v.recording;
        transport_colour = ERROR_RED;
    }
    draw_column(p, l, l.transport_left, &transport_clip, transport, transport_colour, v.project_name,
                th[TEXT_PRIMARY]);

    char bpm[16];
    if (tel.following_clock) {
        followed_tempo_text(tel.followed_bpm, bpm);  // the MIDI input's tempo, never the song's
    } else {
        std::snprintf(bpm, sizeof bpm, "%.1f", static_cast<double>(v.bpm));
    }
    draw_column(p, l, l.bpm_left, nullptr, "BPM", th[TEXT_MUTED], bpm, th[ACCENT]);
    draw_column(p, l, l.context_left, nullptr, "CONTEXT", th[TEXT_MUTED],
                context_line(v.active_track, v.active_chain, v.active_phrase, v.active_instrument),
                th[CURSOR]);

    draw_indicators(p, l, th, held, v.playing);
    draw_oscilloscope(p, l.scope, l.small_size, th, v.playing, tel);
}

void draw_oscilloscope(Painter& p, const Rect& box, float small_size, const ThemeColours& th,
                       bool transport_playing, const AudioTelemetry& tel) {
    p.rect(box, 2, th[BACKGROUND], 1, transport_playing ? th[CURSOR] : th.border);
    const float left = box.x + 6;
    const float width = box.w - 12;
    const float mid = ((box.y + 4) + (box.bottom() - 4)) / 2;
    // Each trace is centred 0.45 amp off the middle and swings by at most amp, so it reaches 1.45
    // * 0.26 = 0.377 of the inner height from the middle and stays within its half.
    const float amp = 0.26f * (box.h - 8);
    p.line({left, mid}, {left + width, mid}, 1, th.grid_line);

    const bool live = scope_is_live(transport_playing, tel);
    Vec2 lpts[128], rpts[128];
    for (int i = 0; i < 128; ++i) {
        const float t = static_cast<float>(i) / 127.0f;
        float l, r;
        if (live) {
            // Every fourth frame is taken, the last at index 508, so the scope must hold at least
            // 509 frames.
            const StereoFrame& f = tel.scope[static_cast<size_t>(4 * i)];
            // The gain enlarges quiet signals; a level of about 0.45 already reaches the limit,
            // and the clamp keeps louder ones inside the box.
            l = std::clamp(f.left * 2.2f, -1.0f, 1.0f);
            r = std::clamp(f.right * 2.2f, -1.0f, 1.0f);
        } else {
            // A slow idle figure so the box never looks dead.
            const float env = 0.25f * std::sin(std::numbers::pi_v<float> * t);
            // Two sine cycles cross the box, the right one shifted by 0.65 radians; `env` brings
            // both to zero at the edges.
            l = env * std::sin(4 * std::numbers::pi_v<float> * t);
            r = env * std::sin(4 * std::numbers::pi_v<float> * t + 0.65f);
        }
        const float x = left + t * width;
        // y grows downwards, so a positive sample is subtracted to move the trace up.
        lpts[i] = {x, mid - 0.45f * amp - amp * l};
        rpts[i] = {x, mid + 0.45f * amp - amp * r};
    }
    p.path(lpts, 1.3f, at_opacity(th[CURSOR], 0.9f));
    p.path(rpts, 1.3f, at_opacity(th[SCOPE], 0.9f));
    p.text({box.x + 8, box.y + 5}, TextAlign::LeftTop, live ? "SCOPE 512 LIVE" : "SCOPE L/R", small_size,
           live ? th[SCOPE] : th[TEXT_MUTED]);
}

void draw_screen_map_overlay(Painter& p, const Rect& inner, const ThemeColours& th, ScreenId active) {
    // The width is 10 + 5 * 46 + 42 + 10 = 292 and the height 10 + 3 * 28 + 24 + 10 = 128. The
    // panel ends 16 above the bottom of the body, or on a short body starts 10 below its top.
    const Rect panel{inner.x + 16, std::max(inner.bottom() - 144, inner.y + 10), 292, 128};
    p.rect(panel.shrunk(-2, -2), 5, Colour{0, 0, 0, 190});
    p.rect(panel, 4, th[PANEL], 1.5f, th[CURSOR]);
    const ScreenNeighbors& near = neighbors(active);
    for (const MapCell& cell : MAP_CELLS) {
        const Rect r{panel.x + 10 + 46 * static_cast<float>(cell.column),
                     panel.y + 10 + 28 * static_cast<float>(cell.row), 42, 24};
        const bool is_neighbour = std::find(near.begin(), near.end(), cell.screen) != near.end();
        // The active screen is tested first, so it would keep its accent fill even if it were
        // listed among the neighbours.
        if (cell.screen == active) {
            p.rect(r, 3, th[ACCENT], 1.5f, th[ACCENT]);
            p.text(r.centre(), TextAlign::Centre, cell.label, 12.5f, th[BACKGROUND]);
        } else if (is_neighbour) {
            p.rect(r, 3, at_opacity(th[CURSOR], 0.18f), 1, th[CURSOR]);
            p.text(r.centre(), TextAlign::Centre, cell.label, 12.5f, th[CURSOR]);
        } else {
            p.rect(r, 3, th[BACKGROUND], 1, th.grid_line);
            p.text(r.centre(), TextAlign::Centre, cell.label, 12.5f, th[TEXT_MUTED]);
        }
    }
}

}  // namespace kilnmoth
