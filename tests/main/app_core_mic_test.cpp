// AppCore owns the microphone: a take the model starts is recorded by it, a take the model finishes
// is written to "samples/" and handed back to the model, which places it with its undo step, and
// every screen reads the microphone's state from the model's readings.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_environment.h"
#include "main/app_core.h"
#include "state/temp_working_dir.h"
#include "support/fake_audio_host.h"
#include "support/input_test_support.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

KeyEvent press(PhysicalKey k) {
    return {k, KeyState::Pressed, false};
}

// The application on the Instrument screen with a gamepad the test scripts and a microphone that
// has no audio library behind it: takes are filled synthetically.
class AppCoreMic : public testing::TempWorkingDirTest {
  protected:
    FakeClock clock;
    testing::ScriptedGamepad* pad = nullptr;
    std::unique_ptr<AppCore> core;

    AppCoreMic() { start(nullptr); }
    void start(AudioHost* mic_host) {
        auto gamepad = std::make_unique<testing::ScriptedGamepad>();
        pad = gamepad.get();
        TrackerModel m = testing::ready_model();
        m.active_screen = ScreenId::Instrument;
        core = std::make_unique<AppCore>(std::move(m), InputSystem(std::move(gamepad)), nullptr, clock,
                                         nullptr, open_app_devices(mic_host, nullptr));
    }
    TrackerModel& model() { return core->model(); }
    const MicCaptureManager& mic() const { return *core->devices().mic; }
};

TEST_F(AppCoreMic, ATakeLandsInSlot3WhenTheSlotWouldBeABuiltInLoop) {
    model().project.instruments[0].param_b = 0x10;
    const std::string engine_before(ENGINE_NAMES[model().project.instruments[0].engine % NUM_ENGINES]);
    ASSERT_TRUE(model().devices.mic.has_value());
    EXPECT_FALSE(model().devices.mic->recording);

    EXPECT_TRUE(core->handle_key_event(press(PhysicalKey::KeyR)));
    EXPECT_TRUE(mic().recording());
    EXPECT_TRUE(model().devices.mic->recording);  // the screens show it at once
    EXPECT_EQ(model().activity_line,
              "RECORDING LIVE MIC... (SPEAK/PLAY NOW | [R] AGAIN: STOP, SAVE .WAV, INST 00 "
              "BECOMES A SAMPLER OF SLOT 03)");
    EXPECT_TRUE(core->about_to_wait());  // a take in progress redraws every pass
    EXPECT_FALSE(core->at_rest());
    EXPECT_GT(model().devices.mic->take_samples, 0u);

    EXPECT_TRUE(core->handle_key_event(press(PhysicalKey::KeyR)));
    EXPECT_FALSE(mic().recording());
    EXPECT_FALSE(model().devices.mic->recording);
    EXPECT_TRUE(model().device_requests.empty());
    const SampleSlotData& slot = model().sample_bank[3];
    ASSERT_TRUE(slot.used());
    EXPECT_TRUE(fs::exists(fs::path("samples") / slot.name));
    const InstrumentSlot& inst = model().project.instruments[0];
    EXPECT_EQ(inst.engine, ENGINE_SAMPLER);
    EXPECT_EQ(inst.param_a, 0x00);
    EXPECT_EQ(inst.param_b, 0x30);
    EXPECT_EQ(inst.param_c, 0xFF);
    EXPECT_EQ(inst.param_d, 0x80);
    EXPECT_EQ(inst.modulators[0], (ModulatorGroup{0x01, 0xFF, 0x00, 0x80, 0xE4}));
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(slot.samples.size()) / 48000.0);
    EXPECT_EQ(model().activity_line, "SAVED samples/" + slot.name + " (" + seconds +
                                         "s @ 48kHz) -> SLOT 03 | INST 00 WAS " + engine_before +
                                         ", SLOT 03 WAS [EMPTY] (CTRL+Z: UNDO)");
}

// The header's status shows the error on every screen; the slot keeps the sample it had.
TEST_F(AppCoreMic, AFailedFinishReportsAndChangesNoSlot) {
    write_text("samples", "a file where the sample folder should be");
    const InstrumentSlot before = model().project.instruments[0];
    model().sample_bank[3] = SampleSlotData::from_samples("earlier.wav", "", std::vector<float>(64, 0.5f));
    core->handle_key_event(press(PhysicalKey::KeyR));
    core->handle_key_event(press(PhysicalKey::KeyR));
    EXPECT_EQ(model().status_line.rfind("MIC REC ERR: ", 0), 0u) << model().status_line;
    EXPECT_EQ(model().activity_line, model().status_line);
    EXPECT_EQ(model().project.instruments[0], before);
    EXPECT_EQ(model().sample_bank[3].name, "earlier.wav");
    EXPECT_EQ(model().sample_bank[3].samples.size(), 64u);
    EXPECT_EQ(model().undo_history.undo_count(), 0u);
}

// R starts a take, R again makes the active instrument a sampler of it; one undo puts the drum kit
// and the slot's old sample back, and redo brings the take back.
TEST_F(AppCoreMic, RTwiceThenUndoRestoresTheInstrumentAndItsSlot) {
    testing::FakeAudioHost mic_host;
    start(&mic_host);
    InstrumentSlot& kit = model().project.instruments[0];
    kit.engine = ENGINE_DRUM;
    kit.param_b = 0x30;  // a take would land in slot 3
    model().project.drum_kits[0][2].decay = 0x42;
    model().sample_bank[3] =
        SampleSlotData::from_samples("old.wav", "samples/old.wav", std::vector<float>(480, 0.5f));
    const ProjectData before = model().project;

    core->handle_key_event(press(PhysicalKey::KeyR));
    ASSERT_TRUE(model().mic_recording_since.has_value());
    core->handle_key_event(press(PhysicalKey::KeyR));
    EXPECT_FALSE(model().mic_recording_since.has_value());
    EXPECT_EQ(model().project.instruments[0].engine, ENGINE_SAMPLER);
    EXPECT_NE(model().sample_bank[3].name, "old.wav");
    EXPECT_NE(model().activity_line.find("INST 00 WAS DRUM, SLOT 03 WAS [old.wav]"), std::string::npos)
        << model().activity_line;

    model().active_screen = ScreenId::Song;
    model().undo();
    EXPECT_EQ(model().project.instruments[0], before.instruments[0]);
    EXPECT_EQ(model().project.drum_kits[0], before.drum_kits[0]);
    EXPECT_EQ(model().sample_bank[3].name, "old.wav");
    EXPECT_EQ(model().sample_bank[3].samples, std::vector<float>(480, 0.5f));
    EXPECT_EQ(model().pending_uploads, std::vector<uint8_t>{3});  // the engine gets the old sample back
    EXPECT_EQ(model().active_screen, ScreenId::Instrument);       // undo shows what it changed
    model().redo();
    EXPECT_EQ(model().project.instruments[0].engine, ENGINE_SAMPLER);
    EXPECT_NE(model().sample_bank[3].name, "old.wav");
}

// Several gamepad actions in one pass: the take finished by the first is placed before the second
// runs, so OPT+Right after it steps away from the instrument that got the take.
TEST_F(AppCoreMic, ATakeIsPlacedBeforeTheNextActionOfTheSamePass) {
    for (InstrumentSlot& inst : model().project.instruments) inst.engine = ENGINE_SAMPLER;
    model().project.instruments[0].param_b = 0x40;
    model().project.instruments[1].param_b = 0x50;
    model().cursors[ScreenId::Instrument].row = SAMPLER_ROW_MIC_RECORD;
    core->handle_key_event(press(PhysicalKey::KeyR));
    core->about_to_wait();
    ASSERT_TRUE(mic().recording());

    const auto button = [](GamepadButton b, bool pressed) { return GamepadButtonChange{b, pressed}; };
    pad->pending = {button(GamepadButton::South, true), button(GamepadButton::South, false),
                    button(GamepadButton::West, true), button(GamepadButton::DPadRight, true)};
    core->about_to_wait();
    EXPECT_FALSE(mic().recording());
    EXPECT_EQ(model().active_instrument, 1);
    EXPECT_TRUE(model().sample_bank[4].used());
    EXPECT_FALSE(model().sample_bank[5].used());
}

TEST(AppCoreWithoutMic, ReadsNoneAndRecordsNothing) {
    FakeClock clock;
    TrackerModel m = testing::ready_model();
    AppCore core(std::move(m), InputSystem(nullptr), nullptr, clock);
    const std::string before = core.model().activity_line;
    EXPECT_TRUE(core.handle_key_event(press(PhysicalKey::KeyR)));
    EXPECT_EQ(core.model().activity_line, before);
    EXPECT_FALSE(core.model().mic_recording_since.has_value());
    EXPECT_FALSE(core.model().devices.mic.has_value());
}

}  // namespace
}  // namespace kilnmoth
