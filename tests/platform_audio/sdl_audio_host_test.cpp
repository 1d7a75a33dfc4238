// The real SDL2 path end to end: SDL's disk driver writes the output stream to a raw file (and feeds
// capture from one), faster than real time.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "audio/audio_bridge.h"
#include "platform/sdl_audio_host.h"
#include "support/signal_measure.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;
using testing::zero_crossing_hz;

// Each test works in its own folder, named from the process id and the test name, so runs side by
// side do not share out.raw or in.raw. The environment has to be set before a host is created,
// because SDL picks its audio driver when the audio subsystem starts.
class SdlDiskTest : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("kilnmoth_sdl_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILEIN", (dir / "in.raw").c_str(), 1);
        // Zero milliseconds between buffers. Without this the disk driver sleeps for about one
        // buffer's length each time, and the tests would wait in real time.
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    // Runs after the test body's locals are gone, so a bridge or host made there has already
    // closed its files in this folder.
    void TearDown() override {
        fs::remove_all(dir);
        unsetenv("SDL_AUDIODRIVER");
    }

    // The condition is tested before the deadline, so one that already holds passes whatever the
    // limit. It runs on the calling thread about every 2 ms, which lets callers poll the bridge's
    // telemetry inside it.
    static bool wait_for(const std::function<bool()>& done,
                         std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

TEST_F(SdlDiskTest, DiskHostPlaysASmallSongAtItsPitch) {
    auto bridge = std::make_unique<AudioBridge>(std::make_unique<SdlAudioHost>());
    EXPECT_EQ(bridge->status_text(), "DISK 48kHz/256f");
    ASSERT_FALSE(bridge->using_fallback_clock());

    // One track, one triangle note (A-5, 440 Hz) without sends.
    InstrumentSlot triangle;
    triangle.param_a = 3;
    triangle.cutoff = 0xFF;
    triangle.resonance = 0;
    triangle.send_chorus = triangle.send_delay = triangle.send_reverb = 0;
    triangle.modulators[0] = {0x01, 0xFF, 0x00, 0xFF, 0xFF};
    triangle.modulators[1] = triangle.modulators[2] = triangle.modulators[3] = {0, 0, 0, 0, 0};
    bridge->send(cmd::SetInstrument{0, triangle});
    bridge->send(cmd::SetMixerChannel{0, ChannelStrip{0xFF, 0x80, false, false, 0, 0, 0}});
    bridge->send(cmd::SetSongCell{0, 0, 0});
    bridge->send(cmd::SetChainRow{0, 0, 0, 0});
    bridge->send(cmd::SetPhraseStep{0, 0, PhraseStep{69, 100, 0, {}}});
    bridge->send(cmd::Transport{0, true});

    const fs::path out = dir / "out.raw";
    // One frame is 2 channels of 4 bytes, 8 in all, so this is 2,304,000 bytes.
    constexpr std::uintmax_t BYTES_WANTED = 48000 * 8 * 6;  // six seconds of stereo float
    ASSERT_TRUE(wait_for([&] {
        bridge->poll_telemetry();
        return fs::exists(out) && fs::file_size(out) >= BYTES_WANTED && bridge->latest().playing;
    }));
    // Closing comes before reading, so that nothing is still writing to the file and its buffered
    // bytes are on disk.
    bridge.reset();  // closes the device

    std::ifstream in(out, std::ios::binary);
    std::vector<float> raw(BYTES_WANTED / sizeof(float));
    in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(BYTES_WANTED));
    // The device has been writing since the bridge opened it, so silence comes before the note.
    // The index counts frames, and only the left sample of each is tested.
    size_t onset = 0;
    while (onset < raw.size() / 2 && std::fabs(raw[onset * 2]) < 1e-3f) ++onset;
    // One second must remain after the onset. The measurement below reaches 480 + 24000 = 24480
    // frames past it, so it stays inside the data.
    ASSERT_LT(onset + 48000, raw.size() / 2) << "the song never sounded";
    std::vector<float> left;
    // Skips the first 10 ms of the note, then takes half a second of the left channel: about 220
    // cycles at 440 Hz.
    for (size_t f = onset + 480; f < onset + 480 + 24000; ++f) left.push_back(raw[f * 2]);
    EXPECT_NEAR(zero_crossing_hz(left, 48000.0), 440.0, 1.0);
}

TEST_F(SdlDiskTest, WithoutAnAudioDriverTheClockRunsAndPositionsAdvance) {
    // Replaces the driver name from SetUp before the host exists, so opening the output fails and
    // the bridge has to run on its fallback clock.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    auto bridge = std::make_unique<AudioBridge>(std::make_unique<SdlAudioHost>());
    EXPECT_EQ(bridge->status_text(), "CLOCK (NO AUDIO DEVICE)");
    bridge->send(cmd::SetTempo{1, 1, 300.0f});
    bridge->send(cmd::Transport{0, true});
    EXPECT_TRUE(wait_for([&] {
        bridge->poll_telemetry();
        return bridge->latest().step_count >= 4;
    }));
    EXPECT_TRUE(bridge->latest().track_states[0].playing);
}

TEST_F(SdlDiskTest, CaptureDeliversTheSamplesOfTheInputFile) {
    std::vector<float> ramp(48000);
    // The ramp repeats every 1000 samples and neighbours differ, so a lost, doubled or shifted
    // 256-frame block would show in the exact comparison below.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i % 1000) / 1000.0f;
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the host opens it for capture.
    std::ofstream(dir / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(ramp.data()),
               static_cast<std::streamsize>(ramp.size() * sizeof(float)));

    SdlAudioHost host;
    ASSERT_TRUE(host.has_default_input());
    const auto config = host.default_input_config();
    ASSERT_TRUE(std::holds_alternative<DeviceConfig>(config));

    std::vector<float> got(4096);
    // Shared with the capture callback, which stores the samples first and the new count after
    // them. Once the test reads 4096 here, all those samples are visible to it.
    std::atomic<int> filled{0};
    auto opened = host.open_input(StreamConfig{1, 48000, SampleFormat::F32, 256, {}}, [&](AudioBuffer& b) {
        int n = filled.load();
        // Stops at 4096 samples, which is 16 blocks of 256. Later blocks leave the vector alone,
        // so a callback that still runs cannot write past its end.
        for (int i = 0; i < b.frames && n < 4096; ++i) got[static_cast<size_t>(n++)] = b.in_f32[i];
        filled.store(n);
    });
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<AudioStream>>(opened));
    auto& stream = std::get<std::unique_ptr<AudioStream>>(opened);
    // A value returned from start() means failure; an empty result means the stream is running.
    ASSERT_FALSE(stream->start().has_value());
    ASSERT_TRUE(wait_for([&] { return filled.load() >= 4096; }));
    stream.reset();
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], ramp[i]) << i;
}

// The device list and a reopen through SDL itself: the disk driver lists its one device by name; the
// bridge closes the stream and opens that device again with a larger buffer while the song plays on
// (the disk file starts anew, the song's position does not); an unknown name opens the default.
TEST_F(SdlDiskTest, DiskHostReopensOnTheChosenDeviceAndSongPlaysOn) {
    auto bridge = std::make_unique<AudioBridge>(std::make_unique<SdlAudioHost>(), nullptr, nullptr,
                                                OutputChoice{"NO SUCH INTERFACE", 256});
    EXPECT_EQ(bridge->take_device_note(), "AUDIO DEVICE NOT FOUND: NO SUCH INTERFACE (SYSTEM DEFAULT USED)");
    ASSERT_FALSE(bridge->using_fallback_clock());
    const std::vector<std::string> devices = bridge->output_devices();
    ASSERT_EQ(devices.size(), 1u);
    ASSERT_TRUE(bridge->granted());
    EXPECT_EQ(bridge->granted()->sample_rate, 48000u);
    EXPECT_EQ(bridge->granted()->buffer_frames, 256u);

    bridge->send(cmd::SetTempo{1, 1, 300.0f});
    bridge->send(cmd::Transport{0, true});
    ASSERT_TRUE(wait_for([&] {
        bridge->poll_telemetry();
        return bridge->latest().tick_count >= 20;
    }));
    // Ticks counted before the reopen, at least 20, as the base for the check afterwards.
    const uint64_t before = bridge->latest().tick_count;

    // The checks that follow do not wait: the new stream is expected to be open and described by
    // the time this call returns.
    bridge->choose_output({devices[0], 1024});
    EXPECT_FALSE(bridge->using_fallback_clock());
    EXPECT_EQ(bridge->status_text(), "DISK 48kHz/1024f");
    ASSERT_TRUE(bridge->granted());
    EXPECT_EQ(bridge->granted()->buffer_frames, 1024u);
    // 1024 frames / 48000 Hz = 21.33 ms, shown with one decimal.
    EXPECT_EQ(bridge->take_device_note(), "AUDIO OUT: " + devices[0] + " 48000 HZ F32 1024 FRAMES = 21.3 MS");

    const fs::path out = dir / "out.raw";
    // Waits for a full second of output, 384,000 bytes, in the file, and for 20 ticks beyond the
    // count taken before the reopen.
    ASSERT_TRUE(wait_for([&] {
        bridge->poll_telemetry();
        return fs::exists(out) && fs::file_size(out) >= 48000 * 8 &&
               bridge->latest().tick_count >= before + 20;
    }));
    EXPECT_TRUE(bridge->latest().playing);  // the song started before the reopen plays on
}

}  // namespace
}  // namespace kilnmoth
