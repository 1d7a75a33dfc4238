// An AudioHost for tests, both directions: every step can be made to fail, the output stream's
// callback is pumped by the test as a device thread would, and the input stream's buffers are
// delivered by the test. Its state lives in a FakeDevice the test keeps, so it outlives a host the
// test handed over (the audio bridge owns its host).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio_host.h"

namespace kilnmoth::testing {

struct FakeDevice {
    std::string label = "FAKE";

    // Output: what the host reports and which steps fail.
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
    bool lost = false;  // the open output stream's device went away

    // Output: what was asked of it.
    std::optional<StreamConfig> opened;
    bool started = false;
    AudioCallback callback;  // cleared when the stream is dropped
    std::vector<float> f32;
    std::vector<int16_t> i16;
    std::vector<uint16_t> u16;

    // Input: what the host reports and which steps fail.
    bool input_present = true;
    DeviceConfig input_config{1, 44100, SampleFormat::F32, std::nullopt};
    std::optional<std::string> input_config_error;
    std::optional<std::string> input_open_error;
    std::optional<std::string> input_start_error;
    std::vector<std::string> inputs;  // the input devices listed by name
    std::optional<std::string> default_input;
    bool input_lost = false;  // the open input stream's device went away

    // Input: what was asked of it.
    std::optional<StreamConfig> input_opened;
    bool input_started = false;
    AudioCallback input_callback;  // cleared when the stream is dropped

    // Unplugs the output device open now: it leaves the list and its stream reports itself lost.
    void unplug(const std::string& name) {
        std::erase(outputs, name);
        lost = true;
    }
    void plug_in(const std::string& name) { outputs.push_back(name); }

    // Runs the output callback for `frames` frames; the device buffer holds the result.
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

    // Delivers mono float samples as one capture buffer of the opened input stream's channel count
    // (the first channel carries the samples, the others a loud decoy).
    void deliver_f32(const std::vector<float>& mono) {
        const int channels = input_opened->channels;
        std::vector<float> interleaved(mono.size() * static_cast<size_t>(channels), 0.9f);
        for (size_t i = 0; i < mono.size(); ++i) interleaved[i * static_cast<size_t>(channels)] = mono[i];
        AudioBuffer buffer;
        buffer.in_f32 = interleaved.data();
        buffer.frames = static_cast<int>(mono.size());
        buffer.channels = channels;
        input_callback(buffer);
    }
};

class FakeStream final : public AudioStream {
  public:
    FakeStream(std::shared_ptr<FakeDevice> device, bool input) : device_(std::move(device)), input_(input) {}
    ~FakeStream() override { (input_ ? device_->input_callback : device_->callback) = nullptr; }
    std::optional<std::string> start() override {
        const std::optional<std::string>& error = input_ ? device_->input_start_error : device_->start_error;
        if (error) return error;
        (input_ ? device_->input_started : device_->started) = true;
        return std::nullopt;
    }
    uint32_t output_latency_frames() const override { return input_ ? 0 : device_->latency_frames; }
    bool lost() const override { return input_ ? device_->input_lost : device_->lost; }

  private:
    std::shared_ptr<FakeDevice> device_;
    bool input_;
};

class FakeAudioHost final : public AudioHost {
  public:
    FakeAudioHost() : FakeAudioHost(std::make_shared<FakeDevice>()) {}
    explicit FakeAudioHost(std::shared_ptr<FakeDevice> device) : device_(std::move(device)) {}
    FakeDevice& device() const { return *device_; }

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
        if (std::ranges::find(device_->refused, config.device_name) != device_->refused.end())
            return std::string("device busy");
        device_->lost = false;
        device_->callback = std::move(callback);
        return std::unique_ptr<AudioStream>(std::make_unique<FakeStream>(device_, false));
    }

    std::vector<std::string> input_device_names() override { return device_->inputs; }
    std::optional<std::string> default_input_name() override { return device_->default_input; }
    bool has_default_input() override { return device_->input_present; }
    HostResult<DeviceConfig> default_input_config() override {
        if (device_->input_config_error) return *device_->input_config_error;
        return device_->input_config;
    }
    HostResult<std::unique_ptr<AudioStream>> open_input(const StreamConfig& config,
                                                        AudioCallback callback) override {
        device_->input_opened = config;
        if (device_->input_open_error) return *device_->input_open_error;
        device_->input_lost = false;
        device_->input_callback = std::move(callback);
        return std::unique_ptr<AudioStream>(std::make_unique<FakeStream>(device_, true));
    }

  private:
    std::shared_ptr<FakeDevice> device_;
};

}  // namespace kilnmoth::testing
