/*
 * Turns the model into one frame. It first settles how many pixels a point takes, then wraps the
 * caller's painter in a scaling one so that the drawers work in points. The splash takes the whole
 * area and ends the frame early; otherwise the background, header, active screen's body and status
 * line are painted in that order, with the screen map on top while SHIFT is held. The frame also
 * asks for its own successor while something in the model moves.
 */
#include "ui/draw_tracker_ui.h"

#include <algorithm>

#include "state/export_actions.h"
#include "ui/chain_screen.h"
#include "ui/effect_screens.h"
#include "ui/frame_scale.h"
#include "ui/instrument_rows.h"
#include "ui/instrument_screen.h"
#include "ui/mapping_screen.h"
#include "ui/mixer_screen.h"
#include "ui/modulators_screen.h"
#include "ui/phrase_screen.h"
#include "ui/project_screen.h"
#include "ui/scaled_painter.h"
#include "ui/song_screen.h"
#include "ui/splash_screen.h"
#include "ui/status_line.h"
#include "ui/table_screen.h"
#include "ui/theme_colours.h"
#include "ui/theme_screen.h"

namespace kilnmoth {

namespace {

// The flash limit lies below the 0.01 at which the drum matrix starts to tint a pad, and a frame
// above the limit asks for another, so the last frame of a fading flash shows no tint. Flashes
// count whichever screen is active.
bool frame_animates(const TrackerModel& model) {
    const bool pad_flashing =
        std::any_of(model.pad_flash.begin(), model.pad_flash.end(), [](float f) { return f > 0.001f; });
    return model.playing || pad_flashing || mic_recording(model);
}

float splash_elapsed_s(const TrackerModel& model, std::chrono::steady_clock::time_point now) {
    // Without a start time the splash is held at 0 s, its first moment.
    if (!model.splash_started) return 0.0f;
    return std::chrono::duration<float>(now - *model.splash_started).count();
}

// Gives no text at all unless the microphone is recording, so the header can tell "not recording"
// from a clock at zero. A recording without a start time reads as zero elapsed.
std::optional<std::string> recording_text(const TrackerModel& model,
                                          std::chrono::steady_clock::time_point now) {
    if (!mic_recording(model)) return std::nullopt;
    return recording_clock(model.mic_recording_since ? now - *model.mic_recording_since
                                                     : std::chrono::steady_clock::duration::zero());
}

}  // namespace

void draw_active_screen(Painter& painter, const Rect& body, const TrackerModel& model, const ThemeColours&,
                        std::string_view audio_status, const InputView& input) {
    // There is no default case: a ScreenId without a case here leaves the body blank, so a new
    // screen needs its own entry.
    switch (model.active_screen) {
        case ScreenId::Mapping:
            draw_mapping_screen(painter, body, model, input);
            break;
        case ScreenId::Project:
            draw_project_screen(painter, body, model, audio_status, input.key_table());
            break;
        case ScreenId::Theme:
            draw_theme_screen(painter, body, model);
            break;
        case ScreenId::Mixer:
            draw_mixer_screen(painter, body, model);
            break;
        case ScreenId::Song:
            draw_song_screen(painter, body, model);
            break;
        case ScreenId::Chain:
            draw_chain_screen(painter, body, model);
            break;
        case ScreenId::Phrase:
            draw_phrase_screen(painter, body, model);
            break;
        case ScreenId::Instrument:
            draw_instrument_screen(painter, body, model, input.key_table());
            break;
        case ScreenId::Table:
            draw_table_screen(painter, body, model);
            break;
        case ScreenId::TrackFx:
            draw_track_fx_screen(painter, body, model);
            break;
        case ScreenId::GlobalFx:
            draw_global_fx_screen(painter, body, model);
            break;
        case ScreenId::Modulators:
            draw_modulators_screen(painter, body, model);
            break;
    }
}

void draw_tracker_ui(Painter& pixels, const Rect& window, const TrackerModel& model, const InputView& input,
                     std::string_view audio_status, std::chrono::steady_clock::time_point now) {
    // Everything below is laid out in points of the logical window and drawn scaled to pixels.
    const float scale =
        frame_scale(window.w, window.h, model.effective_ui_scale_percent(), model.display_scale_percent);
    // Drawing from here on must go through this painter; point coordinates sent straight to
    // `pixels` would land unscaled.
    ScaledPainter scaled(pixels, scale);
    Painter& painter = scaled;
    // For example, a 2560 x 1600 pixel window with both percentages at 100 has a scale of 2 and an
    // area of 1280 x 800 points.
    const Rect area{window.x / scale, window.y / scale, window.w / scale, window.h / scale};
    const Rgb& background = model.project.theme.rgb[BACKGROUND];
    if (model.splash_visible) {
        // A delay of 0 asks for the next frame at once, which keeps the splash moving without any
        // input.
        painter.request_repaint_after_ms(0);
        const float t = splash_elapsed_s(model, now);
        draw_splash_screen(painter, area, background, t, splash_colour(background), splash_fade(t));
        return;
    }
    const ThemeColours theme = derive_theme_colours(model.project.theme);
    painter.rect(area, 0, theme[BACKGROUND]);
    const FrameLayout layout = compute_frame_layout(area);
    // The view holds a pointer to the model's telemetry, so it must not be kept beyond the model's
    // lifetime.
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
        .export_percent = export_percent(model),
        .recording = recording_text(model, now),
    };
    draw_header(painter, layout, theme, view, input.held);
    draw_active_screen(painter, layout.body, model, theme, audio_status, input);
    draw_status_line(painter, layout.status, layout.status_size, theme, model);
    // Comes after the body and status line so that the map lies over them.
    if (input.held.shift) draw_screen_map_overlay(painter, layout.inner, theme, model.active_screen);
    // Playback, fading pad flashes and a recording move at about 30 fps. A still screen asks for
    // nothing (a scrolling cursor cell has already asked for its own next step), so it is not redrawn.
    if (frame_animates(model)) painter.request_repaint_after_ms(33);
}

}  // namespace kilnmoth
