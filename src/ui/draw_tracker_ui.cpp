#include "ui/draw_tracker_ui.h"

#include "ui/chain_screen.h"
#include "ui/phrase_screen.h"
#include "ui/song_screen.h"
#include "ui/splash_screen.h"
#include "ui/table_screen.h"
#include "ui/theme_colours.h"

namespace kilnmoth {

namespace {

float splash_elapsed_s(const TrackerModel& model, std::chrono::steady_clock::time_point now) {
    if (!model.splash_started) return 0.0f;
    return std::chrono::duration<float>(now - *model.splash_started).count();
}

}  // namespace

void draw_active_screen(Painter& painter, const Rect& body, const TrackerModel& model, const ThemeColours&,
                        std::string_view) {
    switch (model.active_screen) {
        case ScreenId::Song:
            draw_song_screen(painter, body, model);
            break;
        case ScreenId::Chain:
            draw_chain_screen(painter, body, model);
            break;
        case ScreenId::Phrase:
            draw_phrase_screen(painter, body, model);
            break;
        case ScreenId::Table:
            draw_table_screen(painter, body, model);
            break;
        default:
            // The project, mapping, theme, mixer, effect and modulator screens draw here once their
            // drawers exist; until then the body stays the plain background.
            break;
    }
}

void draw_tracker_ui(Painter& painter, const Rect& area, const TrackerModel& model, const HeldModifiers& held,
                     std::string_view audio_status, std::chrono::steady_clock::time_point now) {
    const Rgb& background = model.project.theme.rgb[BACKGROUND];
    if (model.splash_visible) {
        painter.request_repaint_after_ms(0);
        const float t = splash_elapsed_s(model, now);
        draw_splash_screen(painter, area, background, t, splash_colour(background), splash_fade(t));
        return;
    }
    const ThemeColours theme = derive_theme_colours(model.project.theme);
    painter.rect(area, 0, theme[BACKGROUND]);
    const FrameLayout layout = compute_frame_layout(area);
    const HeaderView view{
        .screen = model.active_screen,
        .project_name = model.project.project_name,
        .bpm = model.project.bpm,
        .active_track = static_cast<int>(model.active_track),
        .active_chain = model.active_chain,
        .active_phrase = model.active_phrase,
        .active_instrument = model.active_instrument,
        .playing = model.playing,
        .telemetry = &model.telemetry,
    };
    draw_header(painter, layout, theme, view, held);
    draw_active_screen(painter, layout.body, model, theme, audio_status);
    if (held.shift) draw_screen_map_overlay(painter, layout.inner, theme, model.active_screen);
    painter.request_repaint_after_ms(33);  // scope, meters and playheads move at about 30 fps
}

}  // namespace kilnmoth
