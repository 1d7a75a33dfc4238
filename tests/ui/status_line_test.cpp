/*
 * Checks which message the status line picks and that it reaches the screen. status_message
 * chooses among the model's message fields by when they were written and whether they hold an
 * error; a save error outranks them all. The frame tests draw the whole UI for each listed screen
 * into a RecordingPainter, and status_text finds the message by its position, not its wording. The
 * last test does the same for the recording clock in the header, with fake audio devices.
 */
#include "ui/status_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "main/app_devices.h"
#include "support/fake_audio_host.h"
#include "ui/draw_tracker_ui.h"
#include "ui/frame_layout.h"
#include "ui/frame_scale.h"
#include "ui/recording_painter.h"

namespace kilnmoth {
namespace {

using namespace std::chrono_literals;

// Kept by hand: a new ScreenId is not covered by the loops below until it is added here.
constexpr ScreenId ALL_SCREENS[] = {ScreenId::Mapping, ScreenId::Project,    ScreenId::Theme,
                                    ScreenId::Mixer,   ScreenId::Song,       ScreenId::Chain,
                                    ScreenId::Phrase,  ScreenId::Instrument, ScreenId::Table,
                                    ScreenId::TrackFx, ScreenId::GlobalFx,   ScreenId::Modulators};

// Turns the splash off so that the tests see the tracker frame itself.
TrackerModel frame_model() {
    TrackerModel m;
    m.splash_visible = false;
    return m;
}

// The text drawn inside the frame's status band, if any; the frame lays out in points and draws
// them scaled to the window's pixels.
const DrawnText* status_text(const RecordingPainter& p, const Rect& window, const TrackerModel& m) {
    // Must come from the same window size and model percentages as the drawing, or the band is
    // looked for in the wrong place.
    const float scale =
        frame_scale(window.w, window.h, m.effective_ui_scale_percent(), m.display_scale_percent);
    // At scale 2, for example, a 1280 x 800 window is laid out as 640 x 400 points. Its status
    // band is 18 points high and ends at 394, which makes 36 pixels ending at 788.
    const Rect points = compute_frame_layout({0, 0, window.w / scale, window.h / scale}).status;
    const Rect band{points.x * scale, points.y * scale, points.w * scale, points.h * scale};
    for (const DrawnText& t : p.texts) {
        // Accepts a text whose anchor is inside the band and within one band height of its left
        // edge, so texts further right in the band are passed over.
        if (t.at.y > band.y && t.at.y < band.bottom() && t.at.x < band.x + band.h && t.at.x > band.x)
            return &t;
    }
    return nullptr;
}

TEST(StatusLine, TheNewestMessageShowsOnEveryScreenAtEverySize) {
    for (const Rect window : {Rect{0, 0, 640, 400}, Rect{0, 0, 1280, 800}, Rect{0, 0, 3840, 2160}}) {
        const FrameLayout l = compute_frame_layout(window);
        EXPECT_LE(l.body.bottom(), l.status.y) << window.w;
        EXPECT_LE(l.status.bottom(), l.inner.bottom()) << window.w;
        for (ScreenId screen : ALL_SCREENS) {
            TrackerModel m = frame_model();
            m.active_screen = screen;
            // The order of these two assignments matters: the message written last is the one
            // expected on screen.
            m.status_line = "SAVED PROJECT";
            m.activity_line = "LOADED [kick.wav] -> SLOT 03";  // written last
            RecordingPainter p;
            draw_tracker_ui(p, window, m, {}, "", std::chrono::steady_clock::now());
            const DrawnText* t = status_text(p, window, m);
            // Stops before the dereferences below, and names the screen and window width that
            // failed.
            ASSERT_NE(t, nullptr) << static_cast<int>(screen) << " at " << window.w;
            EXPECT_EQ(t->text, "LOADED [kick.wav] -> SLOT 03");
            // An ordinary message is drawn in SCOPE; errors use ERROR_RED, as the failed save
            // below shows.
            EXPECT_EQ(t->colour, derive_theme_colours(m.project.theme)[SCOPE]);
            EXPECT_GE(t->size, 10.0f);  // in pixels, never below the 10-pt floor
        }
    }
}

TEST(StatusLine, PicksTheNewestAndKeepsAnErrorUntilItsMessageIsWrittenAgain) {
    TrackerModel m;
    m.instrument_message = "PREVIEWING PAD 05 [TOM L] (INST 01)";
    EXPECT_EQ(status_message(m).text, "PREVIEWING PAD 05 [TOM L] (INST 01)");

    m.status_line = "LOAD ERR: no such project";
    m.activity_line = "PREVIEWING INST 00 (WAVE) NOTE C-5 3C";  // newer, but the error stands
    EXPECT_EQ(status_message(m).text, "LOAD ERR: no such project");
    EXPECT_TRUE(status_message(m).error);

    m.activity_line = "MIC REC ERR: disk full";  // the newest of two errors
    EXPECT_EQ(status_message(m).text, "MIC REC ERR: disk full");

    // An error gives way only when its own field is written again. Both fields held one, so both
    // are rewritten here before the newest plain message can show.
    m.status_line = "SELECTED PROJECT [DEMO]";
    m.activity_line = "PREVIEWING INST 00 (WAVE) NOTE C-5 3C";
    EXPECT_EQ(status_message(m).text, "PREVIEWING INST 00 (WAVE) NOTE C-5 3C");
    EXPECT_FALSE(status_message(m).error);

    m.status_line = m.activity_line = "SAVED projects/DEMO/";  // one action, both texts: the status wins
    // Both fields hold equal text, so only the address of the first character tells which was
    // picked. This needs status_message to refer to the model's string and not to a copy.
    EXPECT_EQ(&status_message(m).text.front(), &m.status_line.front());
}

TEST(StatusLine, AFailedSaveWinsAndStaysUntilASaveWorks) {
    TrackerModel m = frame_model();
    // Written first and so the oldest of the three, yet it must win over both later messages.
    m.save_error = "SAVE ERR: disk full";
    m.status_line = "UNDO (3 LEFT)";
    m.activity_line = "PREVIEWING INST 00 (WAVE) NOTE C-5 3C";
    const Rect window{0, 0, 1280, 800};
    for (ScreenId screen : ALL_SCREENS) {
        m.active_screen = screen;
        RecordingPainter p;
        draw_tracker_ui(p, window, m, {}, "", std::chrono::steady_clock::now());
        const DrawnText* t = status_text(p, window, m);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, "SAVE ERR: disk full");
        EXPECT_EQ(t->colour, ERROR_RED);
    }
    // With the save error gone, the choice falls back to the newest message, which was waiting
    // underneath.
    m.save_error.clear();
    EXPECT_EQ(status_message(m).text, "PREVIEWING INST 00 (WAVE) NOTE C-5 3C");
}

TEST(StatusLine, ErrorTexts) {
    EXPECT_TRUE(is_error_message("SAVE ERR: disk full"));
    EXPECT_TRUE(is_error_message("SAMPLE LOAD ERR: WAV OPEN ERR: x"));
    // Counts as an error without containing "ERR:".
    EXPECT_TRUE(is_error_message("RESTORE FALLBACK (bad state.toml)"));
    // The "ERR:" here belongs to a file name inside the brackets, so it must not turn a successful
    // load into an error.
    EXPECT_FALSE(is_error_message("LOADED [ERR: odd name.wav] -> SLOT 03"));
    EXPECT_FALSE(is_error_message("PASTE: CLIPBOARD IS EMPTY"));
}

// While the microphone records, every screen's header says so in red, with the take's length.
TEST(RecordingIndicator, EveryScreenShowsTheRunningTake) {
    // Declared before the devices opened on it, so it is destroyed after them.
    testing::FakeAudioHost host;
    AppDevices devices = open_app_devices(&host, nullptr);
    devices.mic->start_recording();
    TrackerModel m = frame_model();
    // Has to follow start_recording, since it is what brings the running take into the model.
    read_app_devices(devices, m.devices);
    const auto now = std::chrono::steady_clock::now();
    // The same now goes to the draw call, so the take is exactly 63 s long and reads 01:03 however
    // slow the test runs.
    m.mic_recording_since = now - 63s;
    for (ScreenId screen : ALL_SCREENS) {
        m.active_screen = screen;
        RecordingPainter p;
        draw_tracker_ui(p, {0, 0, 1280, 800}, m, {}, "", now);
        const DrawnText* rec = p.find_text("REC 01:03");
        ASSERT_NE(rec, nullptr) << static_cast<int>(screen);
        EXPECT_EQ(rec->colour, ERROR_RED);
        EXPECT_EQ(p.repaint_requests, std::vector<int>{33});  // the clock runs without input
    }
    TrackerModel idle = frame_model();
    // Newly opened devices have no take running, so the header must say STANDBY.
    read_app_devices(open_app_devices(&host, nullptr), idle.devices);
    RecordingPainter stopped;
    draw_tracker_ui(stopped, {0, 0, 1280, 800}, idle, {}, "", now);
    EXPECT_NE(stopped.find_text("STANDBY"), nullptr);
    EXPECT_EQ(recording_clock(0s), "REC 00:00");
    // Part seconds are cut off, not rounded: 3.9 s still reads 00:03.
    EXPECT_EQ(recording_clock(3s + 900ms), "REC 00:03");
}

}  // namespace
}  // namespace kilnmoth
