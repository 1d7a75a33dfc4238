// The bridge over a fake host: every failure step and its status text, the configuration it asks for,
// what the device hears, and telemetry polling.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "audio/audio_bridge.h"
#include "support/fake_audio_host.h"

namespace kilnmoth {
namespace {

using testing::FakeAudioHost;
using testing::FakeDevice;

// The bridge owns the fake host, while the test keeps its own share of the device, so it can pump
// it and read what was opened after the bridge is built.
std::unique_ptr<AudioBridge> bridge_on(const std::shared_ptr<FakeDevice>& device) {
    return std::make_unique<AudioBridge>(std::make_unique<FakeAudioHost>(device));
}

struct StatusCase {
    const char* name;
    void (*setup)(FakeDevice&);
    const char* expected_status;
    bool fallback;
};

class BridgeStatusTest : public ::testing::TestWithParam<StatusCase> {};

// Setup must run before the bridge exists, because building it already opens the device and
// settles the status. The last check ties the two sides together: the device holds a callback
// exactly when the fallback clock is not in use.
TEST_P(BridgeStatusTest, EachFailureStepEndsInTheClockWithItsText) {
    auto device = std::make_shared<FakeDevice>();
    GetParam().setup(*device);
    auto bridge = bridge_on(device);
    EXPECT_EQ(bridge->status_text(), GetParam().expected_status);
    EXPECT_EQ(bridge->using_fallback_clock(), GetParam().fallback);
    EXPECT_EQ(device->callback != nullptr, !GetParam().fallback);  // a failed stream is dropped
}

// The untouched device opens at 48 kHz with 256 frames. In the other cases one step fails, and its
// error text must appear inside the status, except where there is no device to report one. The
// three stream cases differ only in sample format, which the status has to name.
INSTANTIATE_TEST_SUITE_P(
    Steps, BridgeStatusTest,
    ::testing::Values(
        StatusCase{"Opens", [](FakeDevice&) {}, "FAKE 48kHz/256f", false},
        StatusCase{"NoDevice", [](FakeDevice& d) { d.has_output = false; }, "CLOCK (NO AUDIO DEVICE)", true},
        StatusCase{"Config", [](FakeDevice& d) { d.default_config = std::string("device busy"); },
                   "CLOCK (CFG ERR: device busy)", true},
        StatusCase{"StreamF32", [](FakeDevice& d) { d.open_error = "bad"; }, "CLOCK (STREAM F32: bad)", true},
        StatusCase{"StreamI16",
                   [](FakeDevice& d) {
                       d.default_config = DeviceConfig{2, 48000, SampleFormat::I16, {}};
                       d.open_error = "bad";
                   },
                   "CLOCK (STREAM I16: bad)", true},
        StatusCase{"StreamU16",
                   [](FakeDevice& d) {
                       d.default_config = DeviceConfig{2, 48000, SampleFormat::U16, {}};
                       d.open_error = "bad";
                   },
                   "CLOCK (STREAM U16: bad)", true},
        StatusCase{"Play", [](FakeDevice& d) { d.start_error = "underrun"; }, "CLOCK (PLAY ERR: underrun)",
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two of the listed ranges can give 48 kHz stereo, and the first of them is taken, as its U16
// format shows. The buffer range must come from it as well: the default's range of 16 to 128 would
// have led to 128 frames, not 512.
TEST(BridgeConfig, FortyEightKilohertzStereoIsPreferredOverTheDefault) {
    auto device = std::make_shared<FakeDevice>();
    device->default_config =
        DeviceConfig{1, 44100, SampleFormat::I16, std::pair<uint32_t, uint32_t>{16, 128}};
    device->supported = std::vector<SupportedConfigRange>{
        {1, 8000, 96000, SampleFormat::F32, {}},                                         // mono: skipped
        {2, 44100, 96000, SampleFormat::U16, std::pair<uint32_t, uint32_t>{512, 2048}},  // taken
        {2, 8000, 192000, SampleFormat::F32, {}}};
    auto bridge = bridge_on(device);
    ASSERT_TRUE(device->opened);
    EXPECT_EQ(device->opened->sample_rate, 48000u);
    EXPECT_EQ(device->opened->channels, 2);
    EXPECT_EQ(device->opened->format, SampleFormat::U16);
    EXPECT_EQ(device->opened->buffer_frames, std::optional<uint32_t>(512));  // 256 clamped into the range
    EXPECT_EQ(bridge->status_text(), "FAKE 48kHz/512f");
    EXPECT_TRUE(device->started);
}

TEST(BridgeConfig, WithoutAFortyEightKilohertzStereoConfigTheDefaultStands) {
    auto device = std::make_shared<FakeDevice>();
    device->default_config = DeviceConfig{2, 44100, SampleFormat::F32, {}};  // no buffer range
    // The only stereo range stops at 44100, so 48000 is out of reach.
    device->supported = std::vector<SupportedConfigRange>{{2, 8000, 44100, SampleFormat::F32, {}}};
    auto bridge = bridge_on(device);
    EXPECT_EQ(device->opened->sample_rate, 44100u);
    EXPECT_FALSE(device->opened->buffer_frames.has_value());  // the device default
    EXPECT_EQ(bridge->status_text(), "FAKE 44kHz/256f");
}

TEST(BridgeConfig, BufferRangeEdges) {
    // The range is upside down, 1024 to 64, so there is nothing to clamp into and no buffer size
    // is asked for; the channel count of 0 must be raised to 1.
    const DeviceConfig d{0, 32000, SampleFormat::F32, std::pair<uint32_t, uint32_t>{1024, 64}};
    const StreamConfig inverted = choose_output_config(d, std::nullopt);
    EXPECT_FALSE(inverted.buffer_frames.has_value());
    EXPECT_EQ(inverted.channels, 1);  // at least one channel
    EXPECT_EQ(inverted.sample_rate, 32000u);
    const StreamConfig small =
        choose_output_config({2, 48000, SampleFormat::F32, std::pair<uint32_t, uint32_t>{16, 128}}, {});
    EXPECT_EQ(small.buffer_frames, std::optional<uint32_t>(128));
}

// The fixture plays a live note on the default wave instrument through an open fake device.
class BridgeOutputTest : public ::testing::Test {
  protected:
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();

    // The configuration has to be in place before bridge_on opens the device. The commands are
    // sent before the test pumps any frames, so they come ahead of the audio it examines.
    std::unique_ptr<AudioBridge> open_with(int channels, SampleFormat format) {
        device->default_config = DeviceConfig{channels, 48000, format, {}};
        auto bridge = bridge_on(device);
        ChannelStrip strip;
        strip.volume = 0xFF;
        bridge->send(cmd::SetMixerChannel{0, strip});
        bridge->send(cmd::NoteOn{0, 0, 69, 100});
        return bridge;
    }
};

TEST_F(BridgeOutputTest, SixChannelDeviceGetsStereoThenFourSilentChannels) {
    auto bridge = open_with(6, SampleFormat::F32);
    device->pump(2048);
    float energy_front = 0.0f;
    for (size_t f = 0; f < 2048; ++f) {
        // Samples are interleaved, so frame f starts at f * 6. Absolute values are summed because
        // the two halves of a wave would otherwise cancel.
        energy_front += std::fabs(device->f32[f * 6]) + std::fabs(device->f32[f * 6 + 1]);
        for (size_t c = 2; c < 6; ++c) ASSERT_EQ(device->f32[f * 6 + c], 0.0f);
    }
    EXPECT_GT(energy_front, 1.0f);
}

TEST_F(BridgeOutputTest, MonoUnsignedDeviceHearsTheLeftSide) {
    auto bridge = open_with(1, SampleFormat::U16);
    device->pump(2048);
    int moved = 0;
    // Silence in unsigned 16-bit audio lies at the midpoint, and either of the two middle values
    // counts as silence here. One channel gives 2048 samples, so nearly half of them must move.
    for (uint16_t v : device->u16) moved += v != 32767 && v != 32768;
    EXPECT_GT(moved, 1000);
}

TEST_F(BridgeOutputTest, PollKeepsTheNewestTelemetry) {
    auto bridge = bridge_on(device);
    EXPECT_FALSE(bridge->poll_telemetry());
    EXPECT_EQ(bridge->latest().tick_count, 0u);
    bridge->send(cmd::Transport{0, true});
    device->pump(10 * 533);  // ten messages: the tenth is sent on frame 5330
    // One poll takes in everything that is waiting and keeps the last message, so the second poll
    // finds nothing and leaves `latest` as it was.
    EXPECT_TRUE(bridge->poll_telemetry());
    EXPECT_TRUE(bridge->latest().playing);
    EXPECT_EQ(bridge->latest().tick_count, 5u);  // ticks on frames 1000 .. 5000
    EXPECT_FALSE(bridge->poll_telemetry());
    EXPECT_EQ(bridge->latest().tick_count, 5u);
}

// Collects what the MIDI output thread passes on until `count` packets came or two seconds passed.
std::vector<uint8_t> wait_for_midi_out(AudioBridge& bridge, std::size_t count) {
    std::vector<uint8_t> statuses;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The ring is emptied on each turn, so more than `count` statuses can come back. After a
    // timeout the shorter list is returned, and the caller's check fails instead of the test
    // hanging.
    while (statuses.size() < count && std::chrono::steady_clock::now() < deadline) {
        MidiPacket p;
        while (bridge.midi_out().pop(p)) statuses.push_back(p.status);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return statuses;
}

TEST_F(BridgeOutputTest, MidiClockReachesTheMidiOutRing) {
    auto bridge = bridge_on(device);
    bridge->send(cmd::Transport{0, true});
    // The third clock falls on frame 3000, counted from 0, so 3000 frames would miss it. In MIDI
    // 0xFA is Start and 0xF8 is the timing clock.
    device->pump(3001);  // Start, then a clock every 1000 frames from it; no callback times: sent at once
    EXPECT_EQ(wait_for_midi_out(*bridge, 4), (std::vector<uint8_t>{0xFA, 0xF8, 0xF8, 0xF8}));
}

TEST_F(BridgeOutputTest, MidiWaitsUntilItsFrameIsHeard) {
    device->tells_callback_time = true;
    device->latency_frames = 4800;  // 100 ms
    auto bridge = bridge_on(device);
    bridge->send(cmd::Transport{0, true});
    // Taken before the pump, so the measured wait includes the whole delay. The latency is 4800 /
    // 48000 = 0.1 s, and the check below allows 5 ms less.
    const auto called = std::chrono::steady_clock::now();
    device->pump(256);
    const std::vector<uint8_t> midi = wait_for_midi_out(*bridge, 1);
    const auto waited = std::chrono::steady_clock::now() - called;
    EXPECT_EQ(midi, std::vector<uint8_t>{0xFA});
    EXPECT_GE(waited, std::chrono::milliseconds(95));  // frame 0 of a buffer called at `called`
}

TEST(BridgeFallback, WithoutADeviceTheClockStillAdvancesThePositions) {
    auto device = std::make_shared<FakeDevice>();
    device->has_output = false;
    auto bridge = bridge_on(device);
    bridge->send(cmd::SetTempo{1, 1, 300.0f});
    bridge->send(cmd::Transport{0, true});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Nothing pumps the device here; the fallback clock moves the song on by itself while the loop
    // polls to refresh `latest`.
    while (bridge->latest().step_count < 3 && std::chrono::steady_clock::now() < deadline) {
        bridge->poll_telemetry();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(bridge->latest().step_count, 3u);
    EXPECT_TRUE(bridge->latest().track_states[0].playing);
    const std::vector<uint8_t> midi = wait_for_midi_out(*bridge, 4);
    // The clock keeps running, so this is a lower bound: the four packets waited for are Start and
    // three clocks.
    EXPECT_GE(std::count(midi.begin(), midi.end(), 0xF8), 3);
}

#if defined(__linux__)
TEST(BridgeFallback, ClockThreadCarriesTheStartOfItsName) {
    auto device = std::make_shared<FakeDevice>();
    device->has_output = false;
    auto bridge = bridge_on(device);
    bool found = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The thread may not carry its name yet on the first pass, so the listing is repeated until
    // the deadline.
    while (!found && std::chrono::steady_clock::now() < deadline) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string name;
            // Linux keeps at most 15 characters of a thread name, and `comm` ends in a newline
            // that getline drops. If a thread ends before its file is opened, `name` stays empty
            // and matches nothing.
            std::getline(std::ifstream(task.path() / "comm"), name);
            found |= name == "kilnmoth_audio_";  // 15 of "kilnmoth_audio_fallback"
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(found);
}
#endif

}  // namespace
}  // namespace kilnmoth
