// Choosing, losing and getting back an output device: the fake host lists devices, refuses one and
// unplugs one while the song plays. The engine goes to the fallback clock and back without losing its
// place, and every change leaves a note for the status line.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_bridge.h"
#include "audio/audio_engine_core.h"
#include "audio/engine_handoff.h"
#include "support/fake_audio_host.h"

namespace kilnmoth {
namespace {

using testing::FakeAudioHost;
using testing::FakeDevice;

std::shared_ptr<FakeDevice> two_devices() {
    auto device = std::make_shared<FakeDevice>();
    device->outputs = {"BUILT-IN", "USB BOX"};
    device->default_name = "BUILT-IN";
    device->refused = {"BUSY CARD"};
    return device;
}

struct ChoiceCase {
    const char* name;
    OutputChoice choice;
    const char* opened_device;  // the name the host was asked to open; nullptr: none opened
    const char* status;
    const char* note;
};

class OutputChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(OutputChoiceTest, OpensTheChosenDeviceOrSaysWhyNot) {
    auto device = two_devices();
    device->outputs.push_back("BUSY CARD");
    const ChoiceCase& c = GetParam();
    AudioBridge bridge(std::make_unique<FakeAudioHost>(device), nullptr, nullptr, c.choice);
    EXPECT_EQ(bridge.status_text(), c.status);
    EXPECT_EQ(bridge.take_device_note(), c.note);
    EXPECT_EQ(bridge.take_device_note(), "");  // a note is taken once
    ASSERT_TRUE(device->opened);
    EXPECT_EQ(device->opened->device_name, c.opened_device);
    EXPECT_EQ(bridge.using_fallback_clock(), device->callback == nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, OutputChoiceTest,
    ::testing::Values(ChoiceCase{"SystemDefault", {}, "", "FAKE 48kHz/256f", ""},
                      ChoiceCase{"Listed", {"USB BOX", 256}, "USB BOX", "FAKE 48kHz/256f", ""},
                      ChoiceCase{"LargerBuffer", {"USB BOX", 1024}, "USB BOX", "FAKE 48kHz/1024f", ""},
                      ChoiceCase{"NotPresent",
                                 {"GONE INTERFACE", 256},
                                 "",
                                 "FAKE 48kHz/256f",
                                 "AUDIO DEVICE NOT FOUND: GONE INTERFACE (SYSTEM DEFAULT USED)"},
                      ChoiceCase{
                          "Refused", {"BUSY CARD", 256}, "BUSY CARD", "CLOCK (STREAM F32: device busy)", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputChoice, GrantedFormatReadsAsRateFormatFramesAndMilliseconds) {
    EXPECT_EQ(granted_format_text({2, 48000, SampleFormat::F32, 256}), "48000 HZ F32 256 FRAMES = 5.3 MS");
    EXPECT_EQ(granted_format_text({1, 44100, SampleFormat::I16, 1024}), "44100 HZ I16 1024 FRAMES = 23.2 MS");
    auto device = two_devices();
    AudioBridge bridge(std::make_unique<FakeAudioHost>(device));
    ASSERT_TRUE(bridge.granted());
    EXPECT_EQ(granted_format_text(*bridge.granted()), "48000 HZ F32 256 FRAMES = 5.3 MS");
}

TEST(OutputChoice, ChangingDeviceReopensOnTheSameEngine) {
    auto device = two_devices();
    AudioBridge bridge(std::make_unique<FakeAudioHost>(device));
    bridge.send(cmd::Transport{0, true});
    device->pump(3000);
    ASSERT_TRUE(bridge.poll_telemetry());
    const uint64_t ticks = bridge.latest().tick_count;
    EXPECT_GT(ticks, 0u);

    bridge.choose_output({"USB BOX", 512});
    EXPECT_EQ(device->opened->device_name, "USB BOX");
    EXPECT_EQ(device->opened->buffer_frames, std::optional<uint32_t>(512));
    EXPECT_EQ(bridge.take_device_note(), "AUDIO OUT: USB BOX 48000 HZ F32 512 FRAMES = 10.7 MS");
    EXPECT_FALSE(bridge.using_fallback_clock());
    device->pump(3000);
    bridge.poll_telemetry();
    EXPECT_TRUE(bridge.latest().playing);  // still the song started before the change
    EXPECT_GE(bridge.latest().tick_count, ticks + 2);
}

// Polls telemetry until `done` holds or two seconds pass.
template <typename Done>
void poll_until(AudioBridge& bridge, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        bridge.poll_telemetry();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(DeviceLost, TheFallbackClockKeepsTheSongGoingUntilTheDeviceIsBack) {
    auto device = two_devices();
    AudioBridge bridge(std::make_unique<FakeAudioHost>(device), nullptr, nullptr, {"USB BOX", 256});
    bridge.send(cmd::SetTempo{1, 1, 300.0f});
    bridge.send(cmd::Transport{0, true});
    for (int i = 0; i < 40; ++i) device->pump(256);
    bridge.poll_telemetry();
    const uint64_t on_device = bridge.latest().tick_count;
    ASSERT_GT(on_device, 0u);
    // Ticks in 10240 frames (what the device played), and at most in one telemetry period.
    const uint64_t per_10240 = on_device;
    const uint64_t per_report = on_device * 533 / 10240 + 2;

    // Unplugged while playing: the next check moves the engine to the fallback clock at once.
    device->unplug("USB BOX");
    bridge.check_device();
    EXPECT_TRUE(bridge.using_fallback_clock());
    EXPECT_EQ(device->callback, nullptr);  // the lost stream is closed
    EXPECT_EQ(bridge.status_text(), "CLOCK (AUDIO DEVICE LOST: USB BOX)");
    EXPECT_EQ(bridge.take_device_note(), "AUDIO DEVICE LOST: USB BOX");
    EXPECT_FALSE(bridge.granted());

    // The fallback clock's first block comes as it starts; its first report continues the count
    // from where the device left it (no restart, no leap).
    const auto lost_at = std::chrono::steady_clock::now();
    poll_until(bridge, [&] { return bridge.latest().tick_count > on_device; });
    const auto waited = std::chrono::steady_clock::now() - lost_at;
    EXPECT_LT(waited, std::chrono::milliseconds(500));
    // At most one report's ticks past the time that went by: a slow poll (a loaded machine, a
    // sanitizer) may see a later report than the first.
    const double waited_frames = std::chrono::duration<double>(waited).count() * 48000.0;
    EXPECT_LE(bridge.latest().tick_count,
              on_device + per_report + static_cast<uint64_t>(per_10240 * waited_frames / 10240.0));
    poll_until(bridge, [&] { return bridge.latest().tick_count >= on_device + 10; });
    const uint64_t on_fallback = bridge.latest().tick_count;
    EXPECT_GE(on_fallback, on_device + 10);
    EXPECT_TRUE(bridge.latest().playing);

    // A device list change without it changes nothing; its return takes the engine back.
    bridge.devices_changed();
    EXPECT_TRUE(bridge.using_fallback_clock());
    device->plug_in("USB BOX");
    bridge.devices_changed();
    EXPECT_FALSE(bridge.using_fallback_clock());
    EXPECT_EQ(device->opened->device_name, "USB BOX");
    EXPECT_EQ(bridge.status_text(), "FAKE 48kHz/256f");
    EXPECT_EQ(bridge.take_device_note(), "AUDIO DEVICE BACK: USB BOX");
    bridge.poll_telemetry();
    const uint64_t handed_back = bridge.latest().tick_count;
    EXPECT_GE(handed_back, on_fallback);
    for (int i = 0; i < 40; ++i) device->pump(256);
    bridge.poll_telemetry();
    EXPECT_GT(bridge.latest().tick_count, handed_back);
    EXPECT_LE(bridge.latest().tick_count, handed_back + per_10240 + per_report);
}

TEST(DeviceLost, TheLostDefaultComesBackUnderItsName) {
    auto device = two_devices();
    AudioBridge bridge(std::make_unique<FakeAudioHost>(device));
    device->unplug("BUILT-IN");
    device->default_name = "USB BOX";  // the system moved its default meanwhile
    bridge.check_device();
    EXPECT_EQ(bridge.take_device_note(), "AUDIO DEVICE LOST: BUILT-IN");
    bridge.devices_changed();
    EXPECT_TRUE(bridge.using_fallback_clock());
    device->plug_in("BUILT-IN");
    device->default_name = "BUILT-IN";
    bridge.devices_changed();
    EXPECT_FALSE(bridge.using_fallback_clock());
    EXPECT_EQ(bridge.take_device_note(), "AUDIO DEVICE BACK: BUILT-IN");
}

// The handoff itself: a driver that no longer holds the engine renders silence and moves nothing,
// so the switch is complete the moment hand_to returns.
TEST(EngineHandoff, OnlyTheHolderRenders) {
    EngineQueues queues = make_engine_queues();
    CallbackTimingRing timings = make_callback_timing_ring();
    EngineHandoff handoff(std::make_unique<AudioEngineCore>(48000, queues.engine), timings.producer);
    const uint32_t device = handoff.new_driver_id();
    const uint32_t fallback = handoff.new_driver_id();
    EXPECT_NE(device, fallback);
    std::vector<float> out(2 * 256, 7.0f);
    AudioBuffer buffer;
    buffer.f32 = out.data();
    buffer.frames = 256;
    buffer.channels = 2;
    const auto now = std::chrono::steady_clock::now();

    handoff.render_device_buffer(device, buffer);  // nobody holds it yet
    EXPECT_FALSE(handoff.render_unheard_block(fallback, 256, now));
    EXPECT_EQ(out[0], 0.0f);
    handoff.hand_to(device);
    handoff.render_device_buffer(device, buffer);
    EXPECT_FALSE(handoff.render_unheard_block(fallback, 256, now));
    handoff.hand_to(fallback);
    EXPECT_TRUE(handoff.render_unheard_block(fallback, 256, now));
    CallbackTiming t;
    ASSERT_TRUE(timings.consumer.pop(t));  // the device's buffer had no time: only the block reports
    EXPECT_EQ(t.first_frame, 256u);
    EXPECT_EQ(t.frames, 256u);
    EXPECT_FALSE(timings.consumer.pop(t));
}

}  // namespace
}  // namespace kilnmoth
