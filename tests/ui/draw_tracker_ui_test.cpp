/*
 * Draws whole frames into a recording painter and checks which texts appear and which repaint
 * delay is requested. The model, held modifiers and current time all go in as arguments, so each
 * test sets up its state without a window or real waiting.
 */
#include "ui/draw_tracker_ui.h"

#include <gtest/gtest.h>

#include "ui/recording_painter.h"

namespace kilnmoth {
namespace {

using namespace std::chrono_literals;

TEST(DrawTrackerUi, SplashWhileVisibleWithImmediateRepaint) {
    TrackerModel model;
    const auto start = std::chrono::steady_clock::now();
    model.splash_visible = true;
    model.splash_started = start;
    RecordingPainter p;
    // The time passed is 3 s after the splash began, and the splash must still be up. The missing
    // SONG text below shows that the tracker is not drawn along with it.
    draw_tracker_ui(p, {0, 0, 1280, 800}, model, {}, "SDL 48kHz/256f", start + 3s);
    EXPECT_EQ(p.repaint_requests, std::vector<int>{0});
    EXPECT_NE(p.find_text("HEXADECIMAL AUDIO UTILITY"), nullptr);
    EXPECT_EQ(p.find_text("SONG"), nullptr);
}

TEST(DrawTrackerUi, TrackerFrameWithMapWhileShiftHeld) {
    TrackerModel model;
    model.splash_visible = false;
    // Chain, phrase and instrument appear as two hex digits in the status text: 0x0A, 0x1F and 3
    // give C0A P1F I03.
    model.active_chain = 0x0A;
    model.active_phrase = 0x1F;
    model.active_instrument = 3;
    RecordingPainter p;
    draw_tracker_ui(p, {0, 0, 640, 400}, model, HeldModifiers{.shift = true}, "",
                    std::chrono::steady_clock::now());
    EXPECT_NE(p.find_text("SONG"), nullptr);
    EXPECT_NE(p.find_text("STANDBY"), nullptr);
    EXPECT_NE(p.find_text("CHIP_SYNTH_16"), nullptr);
    EXPECT_NE(p.find_text("T01 C0A P1F I03"), nullptr);
    EXPECT_NE(p.find_text("GF"), nullptr);    // the map overlay
    EXPECT_TRUE(p.repaint_requests.empty());  // nothing on a still screen moves by itself

    // A separate painter, so that the GF recorded with shift held cannot be found here.
    RecordingPainter no_shift;
    draw_tracker_ui(no_shift, {0, 0, 640, 400}, model, {}, "", std::chrono::steady_clock::now());
    EXPECT_EQ(no_shift.find_text("GF"), nullptr);
}

TEST(DrawTrackerUi, MovingFramesAskForTheNextRepaint) {
    TrackerModel playing;
    playing.splash_visible = false;
    playing.playing = true;
    TrackerModel flashing;
    flashing.splash_visible = false;
    // Playback is off in this model, so the flash alone has to keep the frames coming.
    flashing.pad_flash[9] = 0.2f;
    for (const TrackerModel* model : {&playing, &flashing}) {
        RecordingPainter p;
        draw_tracker_ui(p, {0, 0, 1280, 800}, *model, {}, "", std::chrono::steady_clock::now());
        // Exactly one request, for 33 ms, or about 30 frames a second.
        EXPECT_EQ(p.repaint_requests, std::vector<int>{33});
    }
}

}  // namespace
}  // namespace kilnmoth
