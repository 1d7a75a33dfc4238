// An AudioHost for tests: the input side reports chosen failures, records what was asked for, and
// lets the test deliver capture buffers as the device thread would.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/audio_host.h"

namespace kilnmoth::testing {

class FakeAudioHost : public AudioHost {
  public:
    bool input_present = true;
    DeviceConfig input_config{1, 44100, SampleFormat::F32, std::nullopt};
    std::optional<std::string> config_error;
    std::optional<std::string> open_error;
    std::optional<std::string> start_error;

    std::vector<std::string> inputs;  // the input devices listed by name
    std::optional<std::string> default_input;
    bool lost = false;  // the open stream's device went away

    std::optional<StreamConfig> opened_with;  // the configuration open_input was called with
    AudioCallback input_callback;
    bool started = false;

    std::string host_label() const override { return "FAKE"; }
    bool has_default_output() override { return false; }
    HostResult<DeviceConfig> default_output_config() override { return std::string("no output"); }
    std::optional<std::vector<SupportedConfigRange>> supported_output_configs() override {
        return std::nullopt;
    }
    HostResult<std::unique_ptr<AudioStream>> open_output(const StreamConfig&, AudioCallback) override {
        return std::string("no output");
    }

    std::vector<std::string> input_device_names() override { return inputs; }
    std::optional<std::string> default_input_name() override { return default_input; }
    bool has_default_input() override { return input_present; }
    HostResult<DeviceConfig> default_input_config() override {
        if (config_error) return *config_error;
        return input_config;
    }
    HostResult<std::unique_ptr<AudioStream>> open_input(const StreamConfig& config,
                                                        AudioCallback callback) override {
        opened_with = config;
        if (open_error) return *open_error;
        input_callback = std::move(callback);
        lost = false;
        return std::unique_ptr<AudioStream>(std::make_unique<Stream>(*this));
    }

    // Delivers mono float samples as one capture buffer of the opened stream's channel count
    // (the first channel carries the samples, the others a loud decoy).
    void deliver_f32(const std::vector<float>& mono) {
        const int channels = opened_with->channels;
        std::vector<float> interleaved(mono.size() * channels, 0.9f);
        for (size_t i = 0; i < mono.size(); ++i) interleaved[i * channels] = mono[i];
        AudioBuffer buffer;
        buffer.in_f32 = interleaved.data();
        buffer.frames = static_cast<int>(mono.size());
        buffer.channels = channels;
        input_callback(buffer);
    }

  private:
    class Stream : public AudioStream {
      public:
        explicit Stream(FakeAudioHost& host) : host_(host) {}
        std::optional<std::string> start() override {
            if (host_.start_error) return host_.start_error;
            host_.started = true;
            return std::nullopt;
        }
        bool lost() const override { return host_.lost; }

      private:
        FakeAudioHost& host_;
    };
};

}  // namespace kilnmoth::testing
