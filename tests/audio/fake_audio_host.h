// An AudioHost whose every step can be made to fail, and whose output device is pumped by the test:
// pump() calls the stream's callback with a buffer in the opened format, as a device thread would.
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_host.h"

namespace kilnmoth::test {

struct FakeDevice {
    // What the host reports and which steps fail.
    std::string label = "FAKE";
    bool has_output = true;
    HostResult<DeviceConfig> default_config =
        DeviceConfig{2, 48000, SampleFormat::F32, std::pair<uint32_t, uint32_t>{64, 4096}};
    std::optional<std::vector<SupportedConfigRange>> supported;  // nullopt: the list cannot be obtained
    std::optional<std::string> open_error;
    std::optional<std::string> start_error;
    uint32_t latency_frames = 0;       // what the stream reports as its output latency
    bool tells_callback_time = false;  // pump() stamps each buffer with the time of the call
    std::vector<std::string> outputs;  // the devices listed by name
    std::vector<std::string> refused;  // listed devices whose open fails with "device busy"
    std::optional<std::string> default_name;
    bool lost = false;  // the open stream's device went away

    // Unplugs the device open now: it leaves the list and its stream reports itself lost.
    void unplug(const std::string& name) {
        std::erase(outputs, name);
        lost = true;
    }
    void plug_in(const std::string& name) { outputs.push_back(name); }

    // What the bridge did.
    std::optional<StreamConfig> opened;
    bool started = false;
    AudioCallback callback;  // cleared when the stream is dropped

    std::vector<float> f32;
    std::vector<int16_t> i16;
    std::vector<uint16_t> u16;

    // Runs the callback for `frames` frames; the device buffer holds the result.
    void pump(int frames) {
        AudioBuffer buffer;
        buffer.frames = frames;
        buffer.channels = opened->channels;
        const size_t n = static_cast<size_t>(frames * opened->channels);
        switch (opened->format) {
            case SampleFormat::F32:
                f32.assign(n, -9.0f);
                buffer.f32 = f32.data();
                break;
            case SampleFormat::I16:
                i16.assign(n, 12345);
                buffer.i16 = i16.data();
                break;
            case SampleFormat::U16:
                u16.assign(n, 12345);
                buffer.u16 = u16.data();
                break;
        }
        if (tells_callback_time) buffer.callback_time = std::chrono::steady_clock::now();
        callback(buffer);
    }
};

class FakeStream final : public AudioStream {
  public:
    explicit FakeStream(std::shared_ptr<FakeDevice> device) : device_(std::move(device)) {}
    ~FakeStream() override { device_->callback = nullptr; }
    std::optional<std::string> start() override {
        if (device_->start_error) return device_->start_error;
        device_->started = true;
        return std::nullopt;
    }
    uint32_t output_latency_frames() const override { return device_->latency_frames; }
    bool lost() const override { return device_->lost; }

  private:
    std::shared_ptr<FakeDevice> device_;
};

class FakeAudioHost final : public AudioHost {
  public:
    explicit FakeAudioHost(std::shared_ptr<FakeDevice> device) : device_(std::move(device)) {}

    std::string host_label() const override { return device_->label; }
    std::vector<std::string> output_device_names() override { return device_->outputs; }
    std::optional<std::string> default_output_name() override { return device_->default_name; }
    bool has_default_output() override { return device_->has_output; }
    HostResult<DeviceConfig> default_output_config() override { return device_->default_config; }
    std::optional<std::vector<SupportedConfigRange>> supported_output_configs() override {
        return device_->supported;
    }
    HostResult<std::unique_ptr<AudioStream>> open_output(const StreamConfig& config,
                                                         AudioCallback callback) override {
        device_->opened = config;
        if (device_->open_error) return *device_->open_error;
        const auto& refused = device_->refused;
        if (std::find(refused.begin(), refused.end(), config.device_name) != refused.end())
            return std::string("device busy");
        device_->lost = false;
        device_->callback = std::move(callback);
        return std::unique_ptr<AudioStream>(std::make_unique<FakeStream>(device_));
    }
    bool has_default_input() override { return false; }
    HostResult<DeviceConfig> default_input_config() override { return std::string("no input"); }
    HostResult<std::unique_ptr<AudioStream>> open_input(const StreamConfig&, AudioCallback) override {
        return std::string("no input");
    }

  private:
    std::shared_ptr<FakeDevice> device_;
};

}  // namespace kilnmoth::test
