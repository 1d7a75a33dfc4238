// Key sequences whose order matters: the mixer's mute/solo row, where EDIT alone and EDIT with a
// direction change different flags, and a microphone take that rewrites an instrument and is undone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input_system.h"
#include "input/key_event.h"
#include "sampler/mic_capture_manager.h"
#include "state/screen_layout.h"
#include "support/fake_audio_host.h"
#include "support/input_test_support.h"
#include "support/temp_dir.h"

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
KeyEvent ctrl_press(PhysicalKey k) {
    return {k, KeyState::Pressed, false, true, false};
}

constexpr PhysicalKey Z = PhysicalKey::KeyZ;
constexpr PhysicalKey ENTER = PhysicalKey::Enter;
constexpr PhysicalKey X = PhysicalKey::KeyX;
constexpr PhysicalKey UP = PhysicalKey::ArrowUp;
constexpr PhysicalKey DOWN = PhysicalKey::ArrowDown;
constexpr PhysicalKey LEFT = PhysicalKey::ArrowLeft;
constexpr PhysicalKey RIGHT = PhysicalKey::ArrowRight;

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

TEST(MixerMuteSoloKeys, EachFlagTogglesOnlyByItsOwnKeys) {
    struct Case {
        std::string name;
        bool muted_before, soloed_before;
        std::vector<Step> steps;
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
    for (const Case& c : cases) {
        InputRig rig;
        TrackerModel model = ready_model();
        model.active_screen = ScreenId::Mixer;
        model.cursors[ScreenId::Mixer].row = MIXER_ROW_MUTE_SOLO;
        model.select_track(5);
        model.project.mixer[5].mute = c.muted_before;
        model.project.mixer[5].solo = c.soloed_before;
        for (const Step& s : c.steps)
            rig.input.handle_key_event(s.down ? press(s.key) : release(s.key), model);
        EXPECT_EQ(model.project.mixer[5].mute, c.muted) << c.name;
        EXPECT_EQ(model.project.mixer[5].solo, c.soloed) << c.name;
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
    rig.pad->pending = {button(GamepadButton::South, true), button(GamepadButton::DPadRight, true),
                        button(GamepadButton::DPadRight, false), button(GamepadButton::South, false)};
    rig.input.poll_gamepad(model);
    EXPECT_FALSE(model.project.mixer[0].mute);
    EXPECT_TRUE(model.project.mixer[0].solo);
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
        EXPECT_EQ(model.pending_commands.empty(), row == MIXER_ROW_MUTE_SOLO) << row;
        rig.input.handle_key_event(release(PhysicalKey::KeyZ), model);
        EXPECT_FALSE(model.pending_commands.empty()) << row;
    }
}

// R starts a take, R again makes the active instrument a sampler of it; one Ctrl+Z puts the drum
// kit and the slot's old sample back.
TEST(MicTakeKeys, RTwiceThenUndoRestoresTheInstrumentAndItsSlot) {
    const testing::TempWorkingDir dir;
    testing::FakeAudioHost mic_host;
    TrackerModel model = ready_model();
    model.services.mic_capture = std::make_unique<MicCaptureManager>(&mic_host);
    InstrumentSlot& kit = model.project.instruments[0];
    kit.engine = ENGINE_DRUM;
    kit.param_b = 0x30;  // a take would land in slot 3
    model.project.drum_kits[0][2].decay = 0x42;
    model.sample_bank[3] =
        SampleSlotData::from_samples("old.wav", "samples/old.wav", std::vector<float>(480, 0.5f));
    const ProjectData before = model.project;

    InputRig rig;
    rig.input.handle_key_event(press(PhysicalKey::KeyR), model);
    EXPECT_NE(model.activity_line.find("INST 00 BECOMES A SAMPLER OF SLOT 03"), std::string::npos)
        << model.activity_line;
    ASSERT_TRUE(model.mic_recording_since.has_value());
    rig.input.handle_key_event(press(PhysicalKey::KeyR), model);
    EXPECT_FALSE(model.mic_recording_since.has_value());
    EXPECT_EQ(model.project.instruments[0].engine, ENGINE_SAMPLER);
    EXPECT_NE(model.sample_bank[3].name, "old.wav");
    EXPECT_NE(model.activity_line.find("INST 00 WAS DRUM, SLOT 03 WAS [old.wav]"), std::string::npos)
        << model.activity_line;

    model.pending_uploads.clear();
    model.active_screen = ScreenId::Song;
    rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyZ), model);
    EXPECT_EQ(model.project.instruments[0], before.instruments[0]);
    EXPECT_EQ(model.project.drum_kits[0], before.drum_kits[0]);
    EXPECT_EQ(model.sample_bank[3].name, "old.wav");
    EXPECT_EQ(model.sample_bank[3].samples, std::vector<float>(480, 0.5f));
    EXPECT_EQ(model.pending_uploads, std::vector<uint8_t>{3});  // the engine gets the old sample back
    EXPECT_EQ(model.active_screen, ScreenId::Instrument);       // undo shows what it changed

    rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyY), model);  // and redo brings the take back
    EXPECT_EQ(model.project.instruments[0].engine, ENGINE_SAMPLER);
    EXPECT_NE(model.sample_bank[3].name, "old.wav");
}

}  // namespace
}  // namespace kilnmoth
