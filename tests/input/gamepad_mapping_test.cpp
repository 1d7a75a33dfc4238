/*
 * Feeds queued gamepad events to InputSystem and checks what they do to the tracker model, the
 * held flags and the stick latches. Many tests keep a second model with the same start, call the
 * expected model operation on it directly and compare snapshots, so any side effect beyond that
 * operation shows up as well. Held flags and latches last from one poll to the next, so the order
 * of events matters both within a batch and across polls.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "input/input_system.h"
#include "support/input_test_support.h"

namespace kilnmoth {
namespace {

using testing::centred_model;
using testing::InputRig;
using testing::ready_model;
using testing::snapshot;
using testing::with_sampler_instruments;

GamepadEvent down(GamepadButton b) {
    return GamepadButtonChange{b, true};
}
GamepadEvent up(GamepadButton b) {
    return GamepadButtonChange{b, false};
}
GamepadEvent stick(StickAxis axis, float v) {
    return GamepadStickMove{axis, v};
}

// A rig with a fake pad and a model to act on. Both live as long as the test, so buttons stay held
// between polls until a release is sent.
struct Pad {
    InputRig rig;
    TrackerModel model = centred_model();

    bool poll(std::initializer_list<GamepadEvent> events) {
        // Replaces the queue, so events left from an earlier poll cannot leak into this one.
        rig.pad->pending.assign(events.begin(), events.end());
        return rig.input.poll_gamepad(model);
    }
};

TEST(GamepadLibrary, MissingLibraryLeavesPollingInert) {
    // A null library must still give a working InputSystem that reports no pad and no events.
    InputSystem input(nullptr);
    TrackerModel model = centred_model();
    EXPECT_FALSE(input.has_gamepad_library());
    EXPECT_FALSE(input.gamepad_connected);
    EXPECT_FALSE(input.poll_gamepad(model));
}

TEST(GamepadConnection, ListedAtCreationThenFollowsEvents) {
    // The argument is the number of pads already present when the rig is created.
    EXPECT_FALSE(InputRig(0).input.gamepad_connected);
    Pad pad;
    pad.rig = InputRig(1);
    EXPECT_TRUE(pad.rig.input.gamepad_connected);

    // The flag follows the number of pads the library still reports, not the kind of event: a
    // disconnect with one pad left keeps it true.
    pad.rig.pad->connected = 1;  // a second pad left, one remains
    EXPECT_TRUE(pad.poll({GamepadDisconnected{}}));
    EXPECT_TRUE(pad.rig.input.gamepad_connected);
    pad.rig.pad->connected = 0;
    EXPECT_TRUE(pad.poll({GamepadDisconnected{}}));
    EXPECT_FALSE(pad.rig.input.gamepad_connected);
    pad.rig.pad->connected = 1;
    EXPECT_TRUE(pad.poll({GamepadConnected{}}));
    EXPECT_TRUE(pad.rig.input.gamepad_connected);
}

TEST(GamepadPoll, ReportsWhetherAnyEventArrived) {
    Pad pad;
    const auto before = snapshot(pad.model);
    EXPECT_FALSE(pad.poll({}));
    EXPECT_TRUE(pad.poll({GamepadIgnoredEvent{}}));
    // Mode changes nothing in the model, yet its events still count as arrived.
    EXPECT_TRUE(pad.poll({down(GamepadButton::Mode), up(GamepadButton::Mode)}));
    EXPECT_EQ(snapshot(pad.model), before);
}

// A held d-pad direction moves once: there is no repeat for buttons.
TEST(GamepadDpad, MovesOncePerPress) {
    Pad pad;
    TrackerModel reference = centred_model();  // the same start as pad.model
    pad.poll({down(GamepadButton::DPadDown)});
    reference.move_cursor(Direction::Down);
    EXPECT_TRUE(pad.rig.input.held.down_held);
    EXPECT_EQ(snapshot(pad.model), snapshot(reference));
    EXPECT_FALSE(pad.poll({}));  // still held, no new event: no movement
    EXPECT_EQ(snapshot(pad.model), snapshot(reference));
    // Release and new press arrive in one poll and are handled in turn, so down_held clears while
    // the cursor moves right.
    pad.poll({up(GamepadButton::DPadDown), down(GamepadButton::DPadRight)});
    reference.move_cursor(Direction::Right);
    EXPECT_FALSE(pad.rig.input.held.down_held);
    EXPECT_EQ(snapshot(pad.model), snapshot(reference));
}

TEST(GamepadDpad, ShoulderOrSelectHeldHopsScreens) {
    for (GamepadButton shift :
         {GamepadButton::LeftShoulder, GamepadButton::RightShoulder, GamepadButton::Select}) {
        Pad pad;
        TrackerModel reference = centred_model();  // the same start as pad.model
        // The shift button comes first in the batch, so it is already held when the direction is
        // handled and the press changes screens instead of moving the cursor.
        pad.poll({down(shift), down(GamepadButton::DPadRight)});
        reference.navigate_screen(Direction::Right);
        EXPECT_TRUE(pad.rig.input.held.shift_held);
        EXPECT_EQ(snapshot(pad.model), snapshot(reference));
        pad.poll({up(shift)});
        EXPECT_FALSE(pad.rig.input.held.shift_held);
    }
}

TEST(GamepadFaceButtons, SouthTapsAndWestPlusSouthClears) {
    Pad pad;
    TrackerModel reference = centred_model();  // the same start as pad.model
    pad.poll({down(GamepadButton::South)});
    reference.tap_edit();
    EXPECT_EQ(snapshot(pad.model), snapshot(reference));
    EXPECT_TRUE(pad.model.song_cell_at_cursor().has_value());

    // South is released first so that its next press is a new one, now with West held.
    pad.poll({up(GamepadButton::South), down(GamepadButton::West), down(GamepadButton::South)});
    reference.clear_cell();
    EXPECT_EQ(snapshot(pad.model), snapshot(reference));
    EXPECT_FALSE(pad.model.song_cell_at_cursor().has_value());
    // Clearing does not use up the buttons: both flags stay set until the releases are sent.
    EXPECT_TRUE(pad.rig.input.held.opt_held);
    EXPECT_TRUE(pad.rig.input.held.edit_held);

    // South held, West pressed: clears as well.
    pad.poll({up(GamepadButton::West), up(GamepadButton::South)});
    pad.poll({down(GamepadButton::South)});  // fills the empty cell again
    EXPECT_TRUE(pad.model.song_cell_at_cursor().has_value());
    pad.poll({down(GamepadButton::West)});
    EXPECT_FALSE(pad.model.song_cell_at_cursor().has_value());
}

TEST(GamepadFaceButtons, EastClosesTheTopOverlay) {
    Pad pad;
    pad.model.sample_browser_open = true;
    pad.model.project_browser_open = true;
    // With both browsers open one press closes only the sample browser; the project browser needs
    // a second press.
    pad.poll({down(GamepadButton::East)});
    EXPECT_FALSE(pad.model.sample_browser_open);
    EXPECT_TRUE(pad.model.project_browser_open);
    pad.poll({up(GamepadButton::East), down(GamepadButton::East)});
    EXPECT_FALSE(pad.model.project_browser_open);
}

TEST(GamepadFaceButtons, EastWithNothingOpenAndNorthPreview) {
    Pad pad;
    // Both models get the same instruments, so the snapshots can differ only by what the buttons
    // do.
    pad.model = with_sampler_instruments(centred_model());
    TrackerModel reference = with_sampler_instruments(centred_model());
    pad.poll({down(GamepadButton::East)});
    reference.trigger_instrument_preview(1);
    EXPECT_EQ(snapshot(pad.model), snapshot(reference));
    pad.poll({down(GamepadButton::North)});
    reference.trigger_instrument_preview(0);
    EXPECT_EQ(snapshot(pad.model), snapshot(reference));
    // Select turns North's preview from 0 into 1, the same one East triggers when nothing is open.
    pad.poll({down(GamepadButton::Select), down(GamepadButton::North)});
    reference.trigger_instrument_preview(1);
    EXPECT_EQ(snapshot(pad.model), snapshot(reference));
}

TEST(GamepadFaceButtons, StartTogglesTheTransportAndHoldsPlay) {
    Pad pad;
    pad.poll({down(GamepadButton::Start)});
    EXPECT_TRUE(pad.model.playing);
    EXPECT_TRUE(pad.rig.input.held.play_held);
    pad.poll({up(GamepadButton::Start)});
    EXPECT_FALSE(pad.rig.input.held.play_held);
}

// Each stick direction acts once per excursion past 0.55.
TEST(GamepadStick, ActsOncePerExcursion) {
    Pad pad;
    const std::size_t row0 = pad.model.cursors[ScreenId::Song].row;
    // Negative Y is down, which raises the row number.
    pad.poll({stick(StickAxis::Y, -1.0f)});  // pushed fully down
    EXPECT_EQ(pad.model.cursors[ScreenId::Song].row, row0 + 1);
    EXPECT_TRUE(pad.rig.input.stick_latches().down);
    pad.poll({stick(StickAxis::Y, -0.9f), stick(StickAxis::Y, -1.0f)});  // held: nothing more
    EXPECT_EQ(pad.model.cursors[ScreenId::Song].row, row0 + 1);
    // The comparison is strict: -0.55 releases the latch, and -0.56 then counts as a new excursion
    // and moves again.
    pad.poll({stick(StickAxis::Y, -0.55f)});  // exactly at the threshold counts as back
    EXPECT_FALSE(pad.rig.input.stick_latches().down);
    pad.poll({stick(StickAxis::Y, -0.56f)});
    EXPECT_EQ(pad.model.cursors[ScreenId::Song].row, row0 + 2);
    // Crossing over without a stop at the centre drops the down latch and sets the up latch in one
    // event, taking the row from row0 + 2 to row0 + 1.
    pad.poll({stick(StickAxis::Y, 0.8f)});  // straight across to up: one move up
    EXPECT_EQ(pad.model.cursors[ScreenId::Song].row, row0 + 1);
    EXPECT_EQ(pad.rig.input.stick_latches(), (StickLatches{.up = true}));

    const std::size_t track0 = pad.model.cursors[ScreenId::Song].col;
    pad.poll({stick(StickAxis::X, 0.7f), stick(StickAxis::X, 0.9f)});
    EXPECT_EQ(pad.model.cursors[ScreenId::Song].col, track0 + 1);
    // The return to 0 frees the right latch, then -0.6 moves one track back to the start.
    pad.poll({stick(StickAxis::X, 0.0f), stick(StickAxis::X, -0.6f)});
    EXPECT_EQ(pad.model.cursors[ScreenId::Song].col, track0);
    // The up latch is still set because Y last reported 0.8; events on X leave the Y latches
    // alone.
    EXPECT_EQ(pad.rig.input.stick_latches(), (StickLatches{.up = true, .left = true}));
}

TEST(GamepadStick, FollowsTheModifiersLikeTheDpad) {
    Pad pad;
    TrackerModel reference = centred_model();  // the same start as pad.model
    pad.poll({down(GamepadButton::LeftShoulder), stick(StickAxis::X, 1.0f)});
    reference.navigate_screen(Direction::Right);
    EXPECT_EQ(snapshot(pad.model), snapshot(reference));
}

TEST(GamepadSplash, FirstPressOnlyDismissesAndDropsTheRest) {
    Pad pad;
    pad.model.splash_visible = true;
    // Any value will do here; it lets the test see that dismissing the splash clears the start
    // time.
    pad.model.splash_started = std::chrono::steady_clock::time_point{};
    TrackerModel reference = centred_model();  // the same start as pad.model

    // Releases and stick moves do not dismiss, and are dropped.
    EXPECT_TRUE(pad.poll({up(GamepadButton::South), stick(StickAxis::Y, 1.0f)}));
    EXPECT_TRUE(pad.model.splash_visible);
    EXPECT_EQ(pad.rig.input.stick_latches(), StickLatches{});

    // The first press removes the splash without moving the cursor, and the South press and stick
    // move queued behind it are dropped with it.
    EXPECT_TRUE(
        pad.poll({down(GamepadButton::DPadDown), down(GamepadButton::South), stick(StickAxis::X, 1.0f)}));
    reference.splash_visible = false;
    EXPECT_EQ(snapshot(pad.model), snapshot(reference));
    EXPECT_FALSE(pad.model.splash_started.has_value());
    // The dismissing press is not recorded as held either, so its later release has nothing to
    // undo.
    EXPECT_EQ(pad.rig.input.held, HeldControlFlags{});
    EXPECT_EQ(pad.rig.input.stick_latches(), StickLatches{});
}

}  // namespace
}  // namespace kilnmoth
