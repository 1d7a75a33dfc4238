// Key sequences whose order matters: the mixer's mute/solo row, where EDIT alone and EDIT with a
// direction change different flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input_system.h"
#include "input/key_event.h"
#include "state/screen_layout.h"
#include "support/input_test_support.h"

namespace kilnmoth {
namespace {

using testing::InputRig;
using testing::ready_model;

KeyEvent press(PhysicalKey k) {
    return {k, KeyState::Pressed, false};
}
KeyEvent release(PhysicalKey k) {
    return {k, KeyState::Released, false};
}

// Z and Enter both act as EDIT and X acts as OPT, so the steps below can overlap two EDIT keys.
constexpr PhysicalKey Z = PhysicalKey::KeyZ;
constexpr PhysicalKey ENTER = PhysicalKey::Enter;
constexpr PhysicalKey X = PhysicalKey::KeyX;
constexpr PhysicalKey UP = PhysicalKey::ArrowUp;
constexpr PhysicalKey DOWN = PhysicalKey::ArrowDown;
constexpr PhysicalKey LEFT = PhysicalKey::ArrowLeft;
constexpr PhysicalKey RIGHT = PhysicalKey::ArrowRight;

// One key event of a sequence: down true is a press, false a release.
struct Step {
    bool down;
    PhysicalKey key;
};
Step dn(PhysicalKey k) {
    return {true, k};
}
Step up(PhysicalKey k) {
    return {false, k};
}

// On this row a press of EDIT cannot yet tell a tap from the start of a chord, so the mute waits
// for the release. A direction or OPT pressed in between uses up the tap, and the release then
// changes nothing. With two EDIT keys down, the tap runs once, when the last one comes up.
TEST(MixerMuteSoloKeys, EachFlagTogglesOnlyByItsOwnKeys) {
    struct Case {
        std::string name;
        bool muted_before, soloed_before;
        std::vector<Step> steps;
        // The flags expected after the whole sequence has run.
        bool muted, soloed;
    } cases[] = {
        {"EditTapMutes", false, false, {dn(Z), up(Z)}, true, false},
        {"EnterTapMutes", false, false, {dn(ENTER), up(ENTER)}, true, false},
        {"EditRightSolosWithoutMuting", false, false, {dn(Z), dn(RIGHT), up(RIGHT), up(Z)}, false, true},
        {"EditUpSolos", false, false, {dn(Z), dn(UP), up(UP), up(Z)}, false, true},
        {"EditLeftMutesOnce", false, false, {dn(Z), dn(LEFT), up(LEFT), up(Z)}, true, false},
        {"EditDownUnmutes", true, false, {dn(Z), dn(DOWN), up(DOWN), up(Z)}, false, false},
        {"EditRightTwiceSolosAndBack", false, false, {dn(Z), dn(RIGHT), dn(RIGHT), up(Z)}, false, false},
        {"EditRightUnsolosAMutedTrack", true, true, {dn(Z), dn(RIGHT), up(Z)}, true, false},
        {"NothingBeforeTheRelease", false, false, {dn(Z)}, false, false},
        {"EditThenOptClearsBoth", true, true, {dn(Z), dn(X), up(X), up(Z)}, false, false},
        {"OptThenEditClearsBoth", true, true, {dn(X), dn(Z), up(Z), up(X)}, false, false},
        {"TwoEditKeysTapOnceAtTheLastRelease",
         false,
         false,
         {dn(Z), dn(ENTER), up(Z), up(ENTER)},
         true,
         false},
        {"DeleteClearsBoth", true, true, {dn(PhysicalKey::Delete), up(PhysicalKey::Delete)}, false, false},
    };
    // In EditRightTwiceSolosAndBack, for example, the first RIGHT turns solo on, the second turns
    // it off, and releasing Z adds no mute, so both flags end false.
    for (const Case& c : cases) {
        // A fresh rig per case matters because some sequences end with a key still down.
        InputRig rig;
        TrackerModel model = ready_model();
        model.active_screen = ScreenId::Mixer;
        model.cursors[ScreenId::Mixer].row = MIXER_ROW_MUTE_SOLO;
        // A track other than the first shows that the keys act on the selected track and not on a
        // fixed one.
        model.select_track(5);
        // The starting flags are written straight into the project, so the keys under test are the
        // only input.
        model.project.mixer[5].mute = c.muted_before;
        model.project.mixer[5].solo = c.soloed_before;
        for (const Step& s : c.steps)
            rig.input.handle_key_event(s.down ? press(s.key) : release(s.key), model);
        EXPECT_EQ(model.project.mixer[5].mute, c.muted) << c.name;
        EXPECT_EQ(model.project.mixer[5].solo, c.soloed) << c.name;
        // The remaining tracks start clear and must stay so, whichever keys were pressed.
        for (std::size_t t = 0; t < model.project.mixer.size(); ++t) {
            if (t == 5) continue;
            EXPECT_FALSE(model.project.mixer[t].mute || model.project.mixer[t].solo)
                << c.name << " track " << t;
        }
    }
}

TEST(MixerMuteSoloKeys, TheGamepadsEditButtonWaitsToo) {
    InputRig rig;
    TrackerModel model = ready_model();
    model.active_screen = ScreenId::Mixer;
    model.cursors[ScreenId::Mixer].row = MIXER_ROW_MUTE_SOLO;
    const auto button = [](GamepadButton b, bool pressed) { return GamepadButtonChange{b, pressed}; };
    // One poll takes the whole chord in order: the direction arrives while South is down, so its
    // release must not mute.
    rig.pad->pending = {button(GamepadButton::South, true), button(GamepadButton::DPadRight, true),
                        button(GamepadButton::DPadRight, false), button(GamepadButton::South, false)};
    rig.input.poll_gamepad(model);
    EXPECT_FALSE(model.project.mixer[0].mute);
    EXPECT_TRUE(model.project.mixer[0].solo);
    // Without a direction in between, the same button is a plain tap and mutes on release.
    rig.pad->pending = {button(GamepadButton::South, true), button(GamepadButton::South, false)};
    rig.input.poll_gamepad(model);
    EXPECT_TRUE(model.project.mixer[0].mute);
}

// Only the mute/solo row waits: elsewhere the tap (here a send row's sync) runs on the press.
TEST(MixerMuteSoloKeys, OtherRowsStillTapOnThePress) {
    for (std::size_t row : {MIXER_ROW_SEND_DELAY, MIXER_ROW_MUTE_SOLO}) {
        InputRig rig;
        TrackerModel model = ready_model();
        model.active_screen = ScreenId::Mixer;
        model.cursors[ScreenId::Mixer].row = row;
        rig.input.handle_key_event(press(PhysicalKey::KeyZ), model);
        // After the press, the send row has already queued its command while the mute/solo row has
        // queued none, so emptiness must match the row.
        EXPECT_EQ(model.pending_commands.empty(), row == MIXER_ROW_MUTE_SOLO) << row;
        rig.input.handle_key_event(release(PhysicalKey::KeyZ), model);
        // By now both rows have a command: the send row's from the press, the mute/solo row's from
        // the release.
        EXPECT_FALSE(model.pending_commands.empty()) << row;
    }
}

}  // namespace
}  // namespace kilnmoth
