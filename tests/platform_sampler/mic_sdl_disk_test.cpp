// The microphone end to end through SDL2: the disk driver feeds the capture device from a raw file
// the test writes, and the take goes through trim, write and read-back like a real one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <variant>

#include "platform/sdl_audio_host.h"
#include "sampler/mic_capture_manager.h"
#include "sampler/sampler_test_support.h"
#include "sampler/wav_io.h"
#include "support/signal_measure.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

class MicSdlDiskTest : public ::testing::Test {
  protected:
    testing::TempDir dir;

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILEIN", (dir / "in.raw").c_str(), 1);
        // A few milliseconds per buffer: far faster than real time, yet paced so the take starts
        // before the file's tone arrives (with no delay the whole file would be read at once).
        setenv("SDL_DISKAUDIODELAY", "4", 1);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIOFILEIN");
        unsetenv("SDL_DISKAUDIODELAY");
    }

    // Writes mono samples as the raw input file in the capture stream's channels and format.
    void write_input(const std::vector<float>& mono, int channels, SampleFormat format) {
        std::ofstream out(dir / "in.raw", std::ios::binary);
        for (const float x : mono) {
            for (int c = 0; c < channels; ++c) {
                if (format == SampleFormat::F32) {
                    out.write(reinterpret_cast<const char*>(&x), sizeof x);
                } else {
                    const auto s = static_cast<int16_t>(std::lround(x * 32767.0f));
                    const uint16_t v = format == SampleFormat::I16 ? static_cast<uint16_t>(s)
                                                                   : static_cast<uint16_t>(s + 32768);
                    out.write(reinterpret_cast<const char*>(&v), sizeof v);
                }
            }
        }
    }
};

TEST_F(MicSdlDiskTest, ATakeOfAToneIsTrimmedSavedAndReadBack) {
    // Quiet lead-in (heard, below the trigger), half a second of 440 Hz, a quiet tail, then the
    // driver's silence after the end of the file.
    std::vector<float> input;
    for (int i = 0; i < 48000; ++i) input.push_back(i % 2 ? 0.005f : -0.005f);
    std::vector<float> tone(24000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::cos(2.0f * 3.14159265f * 440.0f * i / 48000.0f);
    input.insert(input.end(), tone.begin(), tone.end());
    for (int i = 0; i < 4800; ++i) input.push_back(i % 2 ? 0.005f : -0.005f);

    SdlAudioHost host;
    const HostResult<DeviceConfig> config = host.default_input_config();
    ASSERT_TRUE(std::holds_alternative<DeviceConfig>(config)) << std::get<std::string>(config);
    const DeviceConfig device = std::get<DeviceConfig>(config);
    write_input(input, device.channels, device.format);

    MicCaptureManager mic(&host);
    ASSERT_TRUE(mic.has_input_stream()) << mic.status();
    EXPECT_EQ(mic.status(), "MIC " + std::to_string(device.sample_rate / 1000) + "kHz");
    mic.start_recording();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mic.take().size() < tone.size() + 6000 && std::chrono::steady_clock::now() < deadline) {
        mic.poll_input();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(mic.take().size(), tone.size() + 6000) << "the tone never arrived";
    EXPECT_GT(mic.level(), 0.0f);

    const MicTakeResult result = mic.finish_recording(dir.path());
    ASSERT_TRUE(std::holds_alternative<SampleSlotData>(result)) << std::get<std::string>(result);
    const SampleSlotData& slot = std::get<SampleSlotData>(result);
    EXPECT_EQ(slot.name, "mic_take_02.wav");
    EXPECT_TRUE(fs::exists(dir / "mic_take_02.wav"));
    // The trigger is the tone's first sample; the end keeps 240 samples after its last loud one.
    ASSERT_GE(slot.samples.size(), tone.size() - 8);
    ASSERT_LE(slot.samples.size(), tone.size() + 241);
    for (size_t i = 0; i < tone.size() - 8; ++i) ASSERT_NEAR(slot.samples[i], tone[i], 1.5f / 32767) << i;
    const std::span<const float> sung(slot.samples.data(), tone.size() - 8);  // before the quiet tail
    EXPECT_NEAR(testing::zero_crossing_hz(sung, 48000.0), 440.0, 0.5);
}

TEST_F(MicSdlDiskTest, WithoutAnInputDeviceATakeHoldsTheSyntheticTone) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    SdlAudioHost host;
    MicCaptureManager mic(&host);
    EXPECT_EQ(mic.status(), "SYNTH MIC (NO MIC)");
    mic.start_recording();
    for (int pass = 0; pass < 62; ++pass) mic.poll_input();
    const MicTakeResult result = mic.finish_recording(dir.path());
    ASSERT_TRUE(std::holds_alternative<SampleSlotData>(result)) << std::get<std::string>(result);
    const SampleSlotData& slot = std::get<SampleSlotData>(result);
    EXPECT_EQ(slot.name, "mic_take_02.wav");
    ASSERT_GT(slot.samples.size(), 40000u);
    const std::span<const float> first_eighth(slot.samples.data(), 6000);
    EXPECT_NEAR(testing::autocorrelation_hz(first_eighth, 48000.0, 100.0, 1000.0), 261.63, 1.0);
}

}  // namespace
}  // namespace kilnmoth
