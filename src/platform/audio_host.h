// The platform's audio device library: default host, the output and input devices it lists, their
// configurations, and streams on a named or the default device with a per-buffer callback. Real
// adapter: SDL2 (sdl_audio_host.cpp); tests use a fake that reports chosen failures.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kilnmoth {

enum class SampleFormat { F32, I16, U16 };

struct StreamConfig {
    int channels = 2;
    uint32_t sample_rate = 48000;
    SampleFormat format = SampleFormat::F32;
    std::optional<uint32_t> buffer_frames;  // nullopt: the device default
    std::string device_name;                // empty: the system's default device
};

// What a stream was opened with, as the device library granted it.
struct GrantedFormat {
    int channels = 2;
    uint32_t sample_rate = 48000;
    SampleFormat format = SampleFormat::F32;
    uint32_t buffer_frames = 0;
};

// A device's default configuration with its buffer-size range, when the device reports one.
struct DeviceConfig {
    int channels = 2;
    uint32_t sample_rate = 48000;
    SampleFormat format = SampleFormat::F32;
    std::optional<std::pair<uint32_t, uint32_t>> buffer_range;  // [min, max] frames
};

// One supported output configuration: a channel count and format over a rate range.
struct SupportedConfigRange {
    int channels = 2;
    uint32_t min_rate = 48000;
    uint32_t max_rate = 48000;
    SampleFormat format = SampleFormat::F32;
    std::optional<std::pair<uint32_t, uint32_t>> buffer_range;
};

template <typename T>
using HostResult = std::variant<T, std::string>;  // value, or the library's error message

// Interleaved device buffer; exactly one of the three pointers is set, by the stream's format.
struct AudioBuffer {
    float* f32 = nullptr;
    int16_t* i16 = nullptr;
    uint16_t* u16 = nullptr;
    const float* in_f32 = nullptr;  // input streams: the captured samples
    const int16_t* in_i16 = nullptr;
    const uint16_t* in_u16 = nullptr;
    int frames = 0;
    int channels = 0;
    // When the device called back, on the monotonic clock, where the adapter can tell: the MIDI
    // output thread times the engine's MIDI from it.
    std::optional<std::chrono::steady_clock::time_point> callback_time;
};

// Called on the device's thread once per buffer; must not allocate, lock or block.
using AudioCallback = std::function<void(AudioBuffer&)>;

class AudioStream {
  public:
    virtual ~AudioStream() = default;
    virtual std::optional<std::string> start() = 0;  // error message on failure
    // Output streams: frames from a callback until its first frame is heard, as far as the device
    // library tells (0 when it cannot).
    virtual uint32_t output_latency_frames() const { return 0; }
    // What the device library opened, where it tells; nullopt: what was asked for.
    virtual std::optional<GrantedFormat> granted() const { return std::nullopt; }
    // UI thread: the device went away (unplugged); the stream plays nothing more.
    virtual bool lost() const { return false; }
};

class AudioHost {
  public:
    virtual ~AudioHost() = default;
    virtual std::string host_label() const = 0;  // e.g. the driver name, upper case

    // The devices the library lists now, by name, in its order. A name goes into
    // StreamConfig::device_name to open that device.
    virtual std::vector<std::string> output_device_names() { return {}; }
    virtual std::vector<std::string> input_device_names() { return {}; }
    // The name of the device a default stream opens, when the library tells.
    virtual std::optional<std::string> default_output_name() { return std::nullopt; }
    virtual std::optional<std::string> default_input_name() { return std::nullopt; }

    virtual bool has_default_output() = 0;
    virtual HostResult<DeviceConfig> default_output_config() = 0;
    // nullopt when the list cannot be obtained.
    virtual std::optional<std::vector<SupportedConfigRange>> supported_output_configs() = 0;
    virtual HostResult<std::unique_ptr<AudioStream>> open_output(const StreamConfig& config,
                                                                 AudioCallback callback) = 0;

    virtual bool has_default_input() = 0;
    virtual HostResult<DeviceConfig> default_input_config() = 0;
    // The stream delivers the requested rate, channel count and format; the adapter converts from
    // the device's own (the microphone asks for 48 kHz whatever the device runs at).
    virtual HostResult<std::unique_ptr<AudioStream>> open_input(const StreamConfig& config,
                                                                AudioCallback callback) = 0;
};

}  // namespace kilnmoth
