// AppCore keeps the audio devices the Project screen chose: it opens them, follows an unplugged
// output or microphone to the fallback and back, finishes a take the microphone was recording, and
// says each change on the status line.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "fakes/fake_environment.h"
#include "main/app_core.h"
#include "state/temp_working_dir.h"
#include "support/fake_audio_host.h"

namespace kilnmoth {
namespace {

class AppCoreDevices : public testing::TempWorkingDirTest {
  protected:
    // Declaration order matters: core is destroyed before mic_host, whose raw address the
    // microphone manager was given. The output host and mic_host share one device, so a test
    // changes what both see through it.
    FakeClock clock;
    std::shared_ptr<testing::FakeDevice> device = std::make_shared<testing::FakeDevice>();
    testing::FakeAudioHost mic_host{device};
    std::unique_ptr<AppCore> core;

    AppCoreDevices() {
        device->outputs = {"BUILT-IN", "USB BOX"};
        device->inputs = {"BUILT-IN MIC", "USB HEADSET"};
    }
    TrackerModel& model() { return core->model(); }
    const MicCaptureManager& mic() const { return *core->devices().mic; }
    // The application with the devices a state file chose.
    void start(const std::string& output_device, const std::string& input_device) {
        AppDevices devices;
        // The chosen names go both to the manager or bridge, which open the devices, and to the
        // model, which holds the choice shown on the Project screen.
        devices.mic = std::make_unique<MicCaptureManager>(&mic_host, input_device);
        TrackerModel m;
        m.splash_visible = false;
        m.output_device = output_device;
        m.input_device = input_device;
        // The buffer size is read from m here, so the bridge has to be built before m is moved
        // into the core.
        auto bridge =
            std::make_unique<AudioBridge>(std::make_unique<testing::FakeAudioHost>(device), nullptr, nullptr,
                                          OutputChoice{output_device, m.audio_buffer_frames()});
        core = std::make_unique<AppCore>(std::move(m), InputSystem(nullptr), std::move(bridge), clock,
                                         nullptr, std::move(devices));
    }
};

TEST_F(AppCoreDevices, TheProjectScreenChoiceIsOpenedAndShown) {
    start("", "");
    EXPECT_EQ(model().listed_output_devices, (std::vector<std::string>{"BUILT-IN", "USB BOX"}));
    EXPECT_EQ(model().listed_input_devices, (std::vector<std::string>{"BUILT-IN MIC", "USB HEADSET"}));
    // The time is frames over rate: 256 / 48000 is 5.33 ms, shown as 5.3; the 512 frames asked for
    // below give 10.67 ms, shown as 10.7.
    EXPECT_EQ(model().granted_output_format, "48000 HZ F32 256 FRAMES = 5.3 MS");

    model().active_screen = ScreenId::Project;
    model().cursors[ScreenId::Project].row = PROJECT_ROW_OUTPUT_DEVICE;
    model().edit_step(-1);  // from SYSTEM DEFAULT back round to the last listed
    // Device and buffer size both change before the next pass, so one about_to_wait has to apply
    // the two together.
    model().project.project_params[PARAM_AUDIO_BUFFER_TARGET] = 2;
    EXPECT_TRUE(core->about_to_wait());
    EXPECT_EQ(device->opened->device_name, "USB BOX");
    EXPECT_EQ(device->opened->buffer_frames, std::optional<uint32_t>(512));
    EXPECT_EQ(model().status_line, "AUDIO OUT: USB BOX 48000 HZ F32 512 FRAMES = 10.7 MS");
    EXPECT_EQ(model().granted_output_format, "48000 HZ F32 512 FRAMES = 10.7 MS");

    model().cursors[ScreenId::Project].row = PROJECT_ROW_INPUT_DEVICE;
    // A tap on this row moves the choice on from the default to the first listed input; the pass
    // that follows opens it.
    model().tap_edit();
    core->about_to_wait();
    EXPECT_EQ(device->input_opened->device_name, "BUILT-IN MIC");
    EXPECT_EQ(model().status_line, "AUDIO IN: BUILT-IN MIC MIC 44kHz");
    EXPECT_FALSE(core->about_to_wait());  // nothing changed: nothing reopened, nothing said
}

// A missing device changes what is opened but not what is chosen. Because the model keeps the
// stored name, the later device change can find the interface and move the output to it without
// the user choosing again.
TEST_F(AppCoreDevices, AStoredDeviceThatIsNotPresentGivesWayToTheDefault) {
    start("OLD INTERFACE", "");
    EXPECT_EQ(device->opened->device_name, "");
    EXPECT_EQ(model().status_line, "AUDIO DEVICE NOT FOUND: OLD INTERFACE (SYSTEM DEFAULT USED)");
    EXPECT_EQ(model().output_device, "OLD INTERFACE");  // still the choice, should it come back
    device->plug_in("OLD INTERFACE");
    // The return is handled inside this call: the new device and the status line are checked with
    // no about_to_wait in between.
    core->audio_devices_changed();
    EXPECT_EQ(device->opened->device_name, "OLD INTERFACE");
    EXPECT_EQ(model().status_line, "AUDIO OUT: OLD INTERFACE 48000 HZ F32 256 FRAMES = 5.3 MS");
}

// The loss is picked up by an ordinary pass, the return by audio_devices_changed. While the device
// is gone the bridge reports a clock in place of a stream and the granted format is cleared, so
// the Project screen doesn't show a format that is no longer running.
TEST_F(AppCoreDevices, AnUnpluggedOutputIsSaidAndComesBack) {
    start("USB BOX", "");
    device->unplug("USB BOX");
    EXPECT_TRUE(core->about_to_wait());
    EXPECT_EQ(model().status_line, "AUDIO DEVICE LOST: USB BOX");
    EXPECT_EQ(core->audio_status(), "CLOCK (AUDIO DEVICE LOST: USB BOX)");
    EXPECT_EQ(model().granted_output_format, "");
    device->plug_in("USB BOX");
    core->audio_devices_changed();
    EXPECT_EQ(model().status_line, "AUDIO DEVICE BACK: USB BOX");
    EXPECT_EQ(core->audio_status(), "FAKE 48kHz/256f");
    EXPECT_EQ(model().listed_output_devices, (std::vector<std::string>{"BUILT-IN", "USB BOX"}));
}

// Losing the microphone has to finish the take as a second press of R would: recording stops, the
// model's start time is cleared, and the audio so far is written to a file and placed in a slot.
TEST_F(AppCoreDevices, AnUnpluggedMicrophoneEndsTheTakeAndKeepsIt) {
    start("", "USB HEADSET");
    model().active_screen = ScreenId::Instrument;
    ASSERT_TRUE(core->handle_key_event({PhysicalKey::KeyR, KeyState::Pressed, false}));  // the take starts
    // Gives the take some audio before the loss, so there is something to save.
    device->deliver_f32(std::vector<float>(4800, 0.5f));
    core->about_to_wait();
    ASSERT_TRUE(mic().recording());

    device->input_lost = true;
    // The headset leaves the list as well as being flagged lost, so it can't be found again until
    // its name is pushed back below.
    device->inputs = {"BUILT-IN MIC"};
    core->about_to_wait();
    EXPECT_FALSE(mic().recording());
    EXPECT_FALSE(model().mic_recording_since.has_value());
    // The target slot is asked for after the take was placed, so the check relies on it still
    // naming the slot that received the take.
    const SampleSlotData& slot = model().sample_bank[model().mic_take_target_slot()];
    ASSERT_TRUE(slot.used());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path("samples") / slot.name));
    // The loss is what the status line must end on, even though a take was saved in the same pass.
    EXPECT_EQ(model().status_line, "AUDIO DEVICE LOST: USB HEADSET");
    EXPECT_EQ(mic().status(), "SYNTH MIC (AUDIO DEVICE LOST: USB HEADSET)");
    EXPECT_EQ(model().devices.mic->status, mic().status());  // the Project screen's input row

    device->inputs.push_back("USB HEADSET");
    core->audio_devices_changed();
    EXPECT_EQ(model().status_line, "AUDIO DEVICE BACK: USB HEADSET");
    EXPECT_TRUE(mic().has_input_stream());
}

// With neither platform interface given, both objects are still created and answer queries,
// reporting that they have no stream and no connected port.
TEST(AppDevices, AreBuiltFromThePlatformInterfaces) {
    const AppDevices devices = open_app_devices(nullptr, nullptr);
    ASSERT_NE(devices.mic, nullptr);
    EXPECT_FALSE(devices.mic->has_input_stream());
    // rfind with position 0 can match just at the start, which makes this a prefix test; the
    // reason inside the brackets is left open.
    EXPECT_EQ(devices.mic->status().rfind("SYNTH MIC (", 0), 0u);  // no audio library: a synthetic take
    ASSERT_NE(devices.midi_router, nullptr);
    EXPECT_FALSE(devices.midi_router->output_connected());  // no port library: no ports
}

}  // namespace
}  // namespace kilnmoth
