// Every screen at the smallest window, the reference one and 4K, drawn through the whole frame:
// no text below its legible size, and no text or panel running past where it belongs.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "synth/engine_tables.h"
#include "ui/draw_tracker_ui.h"
#include "ui/grid_cell.h"
#include "ui/recording_painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {
namespace {

// A window size and the factor its legibility floors are multiplied by. The floors are given in
// pixels at the reference size, so at scale 2.7 a TEXT_FLOOR of 8.5 becomes 22.95 pixels.
struct WindowCase {
    float w, h;
    float scale;  // how much larger than at 1280 x 800 everything must be drawn
};
constexpr WindowCase WINDOWS[] = {
    {640, 400, 1.0f}, {1280, 800, 1.0f}, {3840, 2160, 2.7f},  // 2160 / 800: the height limits
};

constexpr float TEXT_FLOOR = 8.5f;  // any text, in pixels at the reference size
constexpr float SLACK = 0.5f;       // pixels of rounding allowed at an edge

struct View {
    std::string name;
    TrackerModel model;
};

// The common starting state of the views: each caller changes only what its screen needs.
// Instruments 1 to 3 get their engines here, and every_view relies on those numbers when it draws
// the instrument screen for each of them.
TrackerModel base_model() {
    TrackerModel m;
    m.splash_visible = false;
    m.status_line = "SAVED projects/CHIP_SYNTH_16/song.kmb (song.kmb + project.json + state.toml)";
    m.instrument_message = "PREVIEWING PAD 05 [TOM L] (INST 01)";
    m.project.instruments[1].engine = ENGINE_SAMPLER;
    m.project.instruments[2].engine = ENGINE_MIDI_OUT;
    m.project.instruments[3].engine = ENGINE_DRUM;
    // Puts chain r in song row r and column r, a diagonal of eight cells; the modulo keeps the
    // column within the track count.
    for (std::size_t r = 0; r < 8; ++r) m.project.song_chains[r][r % NUM_TRACKS] = static_cast<uint8_t>(r);
    m.cursors[ScreenId::Song].row = 31;  // the far end of the song, which a low window scrolls to
    m.playing = true;
    m.telemetry.track_states[0] = {
        .playing = true, .chain = 0, .phrase = 0, .song_row = 0, .chain_row = 3, .step = 5};
    return m;
}

// Builds one view per screen, then the instrument screen for three more engines, then the states
// that open a browser or a confirmation over a screen. Each starts from a fresh base_model,
// because the model is moved into the list and must not be used again.
std::vector<View> every_view() {
    std::vector<View> views;
    for (int s = 0; s < NUM_SCREENS; ++s) {
        TrackerModel m = base_model();
        m.active_screen = static_cast<ScreenId>(s);
        // Braced initialisers run left to right, so the label is read from the model before the
        // model is moved from.
        views.push_back({std::string(screen_label(m.active_screen)), std::move(m)});
    }
    for (uint8_t instrument : {1, 2, 3}) {
        TrackerModel m = base_model();
        m.active_screen = ScreenId::Instrument;
        m.active_instrument = instrument;
        views.push_back({"INST " + std::to_string(instrument), std::move(m)});
    }
    TrackerModel browser = base_model();
    browser.active_screen = ScreenId::Project;
    browser.project_list = {"CHIP_SYNTH_16", "SONG_02", "A PROJECT WITH A RATHER LONG NAME FOR ITS FOLDER"};
    browser.project_browser_open = true;
    views.push_back({"PROJECT BROWSER", std::move(browser)});
    TrackerModel confirm = base_model();
    confirm.active_screen = ScreenId::Project;
    confirm.delete_confirm_open = true;
    confirm.delete_target = "CHIP_SYNTH_16";
    views.push_back({"DELETE CONFIRM", std::move(confirm)});
    TrackerModel samples = base_model();
    samples.active_screen = ScreenId::Instrument;
    samples.active_instrument = 3;
    samples.sample_browser_open = true;
    samples.browser_entries = {{"..", "samples", true},
                               {"drums", "samples/drums", true},
                               {"amen_break_loop_170bpm.wav", "samples/amen_break_loop_170bpm.wav", false}};
    views.push_back({"SAMPLE BROWSER", std::move(samples)});
    return views;
}

// Estimates the rectangle a drawn text covers, using a fixed width per byte of the string and the
// text size as height. The alignment tells which point of the box the anchor is: a RightCentre
// text 40 wide and 10 high at (100, 50) covers x 60 to 100 and y 45 to 55.
Rect text_box(const DrawnText& t) {
    const float w = RecordingPainter::GLYPH_WIDTH_EM * t.size * static_cast<float>(t.text.size());
    const float h = t.size;
    switch (t.align) {
        case TextAlign::LeftTop:
            return {t.at.x, t.at.y, w, h};
        case TextAlign::LeftCentre:
            return {t.at.x, t.at.y - h / 2, w, h};
        case TextAlign::Centre:
            return {t.at.x - w / 2, t.at.y - h / 2, w, h};
        case TextAlign::RightCentre:
            return {t.at.x - w, t.at.y - h / 2, w, h};
        case TextAlign::LeftBottom:
            return {t.at.x, t.at.y - h, w, h};
    }
    return {};
}

// Touching edges count as inside, and each edge may stick out by SLACK: in a 640 pixel window a
// right edge at 640.5 passes and one at 640.6 fails.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - SLACK && inner.y >= outer.y - SLACK &&
           inner.right() <= outer.right() + SLACK && inner.bottom() <= outer.bottom() + SLACK;
}

// Accepts upper and lower case digits. The casts are needed because isxdigit is undefined for
// negative values, which a plain char can hold.
bool is_hex_pair(const std::string& t) {
    return t.size() == 2 && std::isxdigit(static_cast<unsigned char>(t[0])) &&
           std::isxdigit(static_cast<unsigned char>(t[1]));
}

TEST(Legibility, EveryScreenAtSmallReferenceAnd4KWindows) {
    // Text in the background colour is how the loop below recognises the text of a cursor cell, so
    // this must be the same colour the screens derive.
    const Colour background = derive_theme_colours(ThemePalette{})[BACKGROUND];
    for (const WindowCase& window : WINDOWS) {
        const Rect area{0, 0, window.w, window.h};
        for (const View& view : every_view()) {
            for (const bool shift : {false, true}) {
                // A new painter for each combination, so that what it recorded belongs to this
                // view, window and shift state alone.
                RecordingPainter p;
                draw_tracker_ui(p, area, view.model, HeldModifiers{.shift = shift}, "SDL 48kHz/256f",
                                std::chrono::steady_clock::now());
                char where[96];
                std::snprintf(where, sizeof where, "%s at %.0fx%.0f%s", view.name.c_str(), window.w, window.h,
                              shift ? " with the map" : "");
                // The trace lasts until the end of this loop pass, so every failure below is
                // reported with its view, window size and shift state.
                SCOPED_TRACE(where);
                const bool song_grid = view.model.active_screen == ScreenId::Song;
                for (const DrawnText& t : p.texts) {
                    if (t.text.empty()) continue;
                    // The lower grid floor is chosen by the form of the text, not by its place:
                    // two hex digits anywhere on the Song screen get it, and longer texts there
                    // still need TEXT_FLOOR.
                    const float floor =
                        (song_grid && is_hex_pair(t.text) ? GRID_TEXT_FLOOR : TEXT_FLOOR) * window.scale;
                    // Size is checked before the marquee exception, so scrolling text must be
                    // legible too. The 0.01 absorbs float error in the scaled floor.
                    EXPECT_GE(t.size, floor - 0.01f) << "\"" << t.text << "\" is too small";
                    // A cursor cell's long text scrolls inside its clip by design.
                    const bool marquee = t.colour == background && t.clip;
                    if (marquee) continue;
                    const Rect box = text_box(t);
                    EXPECT_TRUE(inside(box, area)) << "\"" << t.text << "\" runs out of the window";
                    // A clipped text must fit both the window and its clip, since a box can lie
                    // well within the window and still be cut by its panel.
                    if (t.clip) {
                        EXPECT_TRUE(inside(box, *t.clip))
                            << "\"" << t.text << "\" is cut at its panel's edge";
                    }
                }
                for (const DrawnRect& r : p.rects)
                    EXPECT_TRUE(inside(r.r, area))
                        << "a rectangle at " << r.r.x << "," << r.r.y << " runs out";
            }
        }
    }
}

}  // namespace
}  // namespace kilnmoth
