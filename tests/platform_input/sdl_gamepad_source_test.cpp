// The real SDL2 game-controller adapter, driven by SDL's virtual joystick: a headless pad with the
// standard mapping whose buttons and axes the test sets.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "input/input_system.h"
#include "input/sdl_gamepad_source.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

// Tests call attach(), poll once so that the input system finds the pad, then use button() and
// axis(), which set a state and poll again. The Song cursor starts at row 8, column 8, so a step
// in any direction has room and shows as a change of one.
class VirtualPad : public ::testing::Test {
  protected:
    void SetUp() override {
        auto source = SdlGamepadSource::open();
        // A fatal failure here skips the test body, but TearDown still runs, with no pad attached
        // and no input system.
        ASSERT_NE(source, nullptr) << SDL_GetError();
        input_ = std::make_unique<InputSystem>(std::move(source));
        // The splash would swallow the first press, so it is off except where a test turns it on.
        model_.splash_visible = false;
        model_.cursors[ScreenId::Song].row = 8;
        model_.cursors[ScreenId::Song].col = 8;
        model_.select_track(8);
    }
    // The pad is closed and detached while SDL's joystick subsystem is still up; resetting the
    // input system shuts that down, so it comes last. The guards cover tests that never attached a
    // pad or have already detached it.
    void TearDown() override {
        if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        input_.reset();  // closes the controllers and the subsystem
    }

    // A game-controller type with the full count of axes and buttons gets SDL's standard mapping,
    // so the SDL_CONTROLLER enum values serve directly as indices in button() and axis(). A failed
    // assertion leaves only this helper, not the test that called it.
    void attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Kilnmoth test pad";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    }
    // Clearing both members keeps TearDown from closing or detaching the same pad twice.
    void detach() {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(device_);
        device_ = -1;
    }
    // SDL applies the new state at its next joystick update, so the poll that follows is what
    // delivers it. The result is that of the poll.
    bool button(SDL_GameControllerButton b, bool pressed) {
        SDL_JoystickSetVirtualButton(joystick_, b, pressed ? 1 : 0);
        return input_->poll_gamepad(model_);
    }
    bool axis(SDL_GameControllerAxis a, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick_, a, value);
        return input_->poll_gamepad(model_);
    }

    TrackerModel model_;
    std::unique_ptr<InputSystem> input_;
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(VirtualPad, ConnectAndDisconnectUpdateGamepadConnected) {
    EXPECT_FALSE(input_->gamepad_connected);
    attach();
    // Plugging in and pulling out are noticed only by a poll, and each counts as a change, so the
    // poll returns true.
    EXPECT_TRUE(input_->poll_gamepad(model_));
    EXPECT_TRUE(input_->gamepad_connected);
    detach();
    EXPECT_TRUE(input_->poll_gamepad(model_));
    EXPECT_FALSE(input_->gamepad_connected);
}

TEST_F(VirtualPad, DpadMovesOnceWhileHeld) {
    attach();
    input_->poll_gamepad(model_);
    EXPECT_TRUE(button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
    EXPECT_EQ(model_.cursors[ScreenId::Song].row, 9u);
    EXPECT_TRUE(input_->held.down_held);
    EXPECT_FALSE(input_->poll_gamepad(model_));  // still held: gamepad buttons do not repeat
    EXPECT_FALSE(input_->poll_gamepad(model_));
    EXPECT_EQ(model_.cursors[ScreenId::Song].row, 9u);
    // A release moves nothing but still returns true, since it changes the held state.
    EXPECT_TRUE(button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false));
    EXPECT_FALSE(input_->held.down_held);
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(model_.cursors[ScreenId::Song].col, 7u);
}

TEST_F(VirtualPad, SouthTapsAndWestPlusSouthClears) {
    attach();
    input_->poll_gamepad(model_);
    button(SDL_CONTROLLER_BUTTON_A, true);  // South
    EXPECT_TRUE(model_.song_cell_at_cursor().has_value());
    EXPECT_TRUE(input_->held.edit_held);
    button(SDL_CONTROLLER_BUTTON_A, false);
    // West alone leaves the cell filled. It is not released, so the next South press arrives as a
    // chord and clears the cell instead of filling it.
    button(SDL_CONTROLLER_BUTTON_X, true);  // West: OPT
    EXPECT_TRUE(model_.song_cell_at_cursor().has_value());
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_FALSE(model_.song_cell_at_cursor().has_value());
}

TEST_F(VirtualPad, ShoulderHeldDpadHopsScreens) {
    attach();
    input_->poll_gamepad(model_);
    button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    EXPECT_TRUE(input_->held.shift_held);
    // With the shoulder held, right goes from Song to Chain instead of moving the cursor.
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(model_.active_screen, ScreenId::Chain);
}

TEST_F(VirtualPad, StickActsOncePerExcursion) {
    attach();
    input_->poll_gamepad(model_);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);  // SDL's +Y is down
    EXPECT_EQ(model_.cursors[ScreenId::Song].row, 9u);
    // Still far out, so this belongs to the same excursion. The return to 0 below arms the stick
    // again, and the next push moves row 9 to 10.
    axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    EXPECT_EQ(model_.cursors[ScreenId::Song].row, 9u);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    EXPECT_EQ(model_.cursors[ScreenId::Song].row, 10u);
    // Going from one end straight to the other counts as a new excursion even without a poll at
    // the centre: row 10 goes back to 9.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    EXPECT_EQ(model_.cursors[ScreenId::Song].row, 9u);
    // The vertical axis is still fully up, yet the horizontal one acts: each axis keeps its own
    // excursion.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(model_.cursors[ScreenId::Song].col, 9u);
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);  // other axes do nothing
    EXPECT_EQ(model_.cursors[ScreenId::Song].col, 9u);
}

TEST_F(VirtualPad, FirstPressOnlyDismissesTheSplash) {
    model_.splash_visible = true;
    attach();
    input_->poll_gamepad(model_);
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_FALSE(model_.splash_visible);
    EXPECT_EQ(model_.cursors[ScreenId::Song].row, 8u);
    // The press that closed the splash is used up, so the button has to be released and pressed
    // again before the cursor moves from row 8 to 9.
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(model_.cursors[ScreenId::Song].row, 9u);
}

TEST(SdlButtons, StandardLayoutPositions) {
    EXPECT_EQ(gamepad_button_from_sdl(SDL_CONTROLLER_BUTTON_A), GamepadButton::South);
    EXPECT_EQ(gamepad_button_from_sdl(SDL_CONTROLLER_BUTTON_B), GamepadButton::East);
    EXPECT_EQ(gamepad_button_from_sdl(SDL_CONTROLLER_BUTTON_X), GamepadButton::West);
    EXPECT_EQ(gamepad_button_from_sdl(SDL_CONTROLLER_BUTTON_Y), GamepadButton::North);
    EXPECT_EQ(gamepad_button_from_sdl(SDL_CONTROLLER_BUTTON_BACK), GamepadButton::Select);
    EXPECT_EQ(gamepad_button_from_sdl(SDL_CONTROLLER_BUTTON_GUIDE), GamepadButton::Mode);
    EXPECT_EQ(gamepad_button_from_sdl(SDL_CONTROLLER_BUTTON_START), GamepadButton::Start);
    EXPECT_EQ(gamepad_button_from_sdl(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), GamepadButton::RightShoulder);
    EXPECT_EQ(gamepad_button_from_sdl(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), GamepadButton::DPadRight);
    // Buttons with no place in the tracker's layout, and SDL's invalid value, map to Other instead
    // of failing.
    EXPECT_EQ(gamepad_button_from_sdl(SDL_CONTROLLER_BUTTON_PADDLE1), GamepadButton::Other);
    EXPECT_EQ(gamepad_button_from_sdl(SDL_CONTROLLER_BUTTON_INVALID), GamepadButton::Other);
    // The 16-bit range is lopsided, yet both ends must give full scale. Dividing everything by
    // 32768 would turn 32767 into 0.99997 and fail the next check.
    EXPECT_FLOAT_EQ(stick_value_from_sdl(-32768), -1.0f);
    EXPECT_FLOAT_EQ(stick_value_from_sdl(32767), 1.0f);
    EXPECT_FLOAT_EQ(stick_value_from_sdl(0), 0.0f);
}

}  // namespace
}  // namespace kilnmoth
