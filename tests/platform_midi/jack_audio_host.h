// An audio device on a JACK server, for tests: each JACK period calls the engine's callback with the
// period's frames and the time of the call, as a sound card's driver would. Output only; the audio
// itself goes to two unconnected ports.
#pragma once

#include <jack/jack.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_host.h"

namespace kilnmoth::testing {

// Owns the JACK client from construction to destruction. JACK keeps a raw pointer to this object
// for its process callback, so the stream must stay at one address while the client is open.
class JackAudioStream final : public AudioStream {
  public:
    JackAudioStream(jack_client_t* client, AudioCallback callback)
        : client_(client), callback_(std::move(callback)) {
        left_ = jack_port_register(client_, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        right_ = jack_port_register(client_, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        period_ = jack_get_buffer_size(client_);
        // Two samples per frame, so a 64-frame period needs 128 floats. Sized here so that
        // process() need not allocate on JACK's real-time thread.
        interleaved_.assign(static_cast<std::size_t>(period_) * 2, 0.0f);
        jack_set_process_callback(client_, &JackAudioStream::process, this);
    }
    // Closing the client ends the process calls before callback_ and interleaved_ are destroyed,
    // since members go after this body.
    ~JackAudioStream() override { jack_client_close(client_); }

    // No periods run until the client is activated here; an empty result means success.
    std::optional<std::string> start() override {
        if (jack_activate(client_) != 0) return std::string("cannot activate the JACK client");
        return std::nullopt;
    }
    // What is written in one period is played from the start of the next.
    uint32_t output_latency_frames() const override { return period_; }

  private:
    static int process(jack_nframes_t frames, void* user) {
        auto* self = static_cast<JackAudioStream*>(user);
        // A longer period would run past the end of interleaved_, which was sized once in the
        // constructor.
        if (frames > self->period_) return 0;  // the server changed its period: not in these tests
        AudioBuffer buffer;
        // The samples still hold the previous period at this point, so the callback has to write
        // every frame or old audio is played again.
        buffer.f32 = self->interleaved_.data();
        buffer.frames = static_cast<int>(frames);
        buffer.channels = 2;
        buffer.callback_time = std::chrono::steady_clock::now();
        self->callback_(buffer);
        auto* left = static_cast<float*>(jack_port_get_buffer(self->left_, frames));
        auto* right = static_cast<float*>(jack_port_get_buffer(self->right_, frames));
        // JACK wants one buffer per channel, so the pairs are split: frame 3 takes samples 6
        // (left) and 7 (right).
        for (jack_nframes_t i = 0; i < frames; ++i) {
            left[i] = self->interleaved_[2 * i];
            right[i] = self->interleaved_[2 * i + 1];
        }
        return 0;
    }

    jack_client_t* client_;
    AudioCallback callback_;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    jack_nframes_t period_ = 0;
    std::vector<float> interleaved_;
};

class JackAudioHost final : public AudioHost {
  public:
    std::string host_label() const override { return "JACK"; }
    bool has_default_output() override { return true; }
    // Asks the server through a short-lived client, closed before returning. The server fixes the
    // period, so the range has equal ends: {64, 64} on a 64-frame server.
    HostResult<DeviceConfig> default_output_config() override {
        jack_client_t* probe = open_client("engine probe");
        if (probe == nullptr) return std::string("no JACK server");
        DeviceConfig config{2, jack_get_sample_rate(probe), SampleFormat::F32, std::nullopt};
        const jack_nframes_t period = jack_get_buffer_size(probe);
        config.buffer_range = std::pair<uint32_t, uint32_t>{period, period};
        jack_client_close(probe);
        return config;
    }
    std::optional<std::vector<SupportedConfigRange>> supported_output_configs() override {
        return std::nullopt;
    }
    // The requested config is ignored because rate and period belong to the server. The stream
    // takes over the client and closes it.
    HostResult<std::unique_ptr<AudioStream>> open_output(const StreamConfig&,
                                                         AudioCallback callback) override {
        jack_client_t* client = open_client("engine audio");
        if (client == nullptr) return std::string("no JACK server");
        return std::unique_ptr<AudioStream>(std::make_unique<JackAudioStream>(client, std::move(callback)));
    }
    bool has_default_input() override { return false; }
    HostResult<DeviceConfig> default_input_config() override { return std::string("no input"); }
    HostResult<std::unique_ptr<AudioStream>> open_input(const StreamConfig&, AudioCallback) override {
        return std::string("no input");
    }

  private:
    // JackNoStartServer makes this return null when no server runs, where libjack might otherwise
    // launch one itself.
    static jack_client_t* open_client(const char* name) {
        jack_status_t status{};
        return jack_client_open(name, JackNoStartServer, &status);
    }
};

}  // namespace kilnmoth::testing
