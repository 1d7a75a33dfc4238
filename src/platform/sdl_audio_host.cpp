#include "platform/sdl_audio_host.h"

#include <SDL.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

namespace kilnmoth {

namespace {
// SDL accepts any buffer length; these bounds keep the request sensible.
constexpr std::pair<uint32_t, uint32_t> SDL_BUFFER_RANGE{16, 8192};
constexpr uint32_t SDL_MIN_RATE = 8000;
constexpr uint32_t SDL_MAX_RATE = 192000;

SDL_AudioFormat to_sdl(SampleFormat f) {
    switch (f) {
        case SampleFormat::I16:
            return AUDIO_S16SYS;
        case SampleFormat::U16:
            return AUDIO_U16SYS;
        case SampleFormat::F32:
            break;
    }
    return AUDIO_F32SYS;
}

SampleFormat from_sdl(SDL_AudioFormat f) {
    if (f == AUDIO_S16SYS) return SampleFormat::I16;
    if (f == AUDIO_U16SYS) return SampleFormat::U16;
    return SampleFormat::F32;
}

int bytes_per_sample(SampleFormat f) {
    return f == SampleFormat::F32 ? 4 : 2;
}

void SDLCALL silence_callback(void*, Uint8* stream, int len) {
    SDL_memset(stream, 0, static_cast<size_t>(len));
}

class SdlAudioStream final : public AudioStream {
  public:
    SdlAudioStream(AudioCallback callback, SampleFormat format, int channels, bool capture)
        : callback_(std::move(callback)), format_(format), channels_(channels), capture_(capture) {}
    ~SdlAudioStream() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
    }

    std::optional<std::string> open(const StreamConfig& config) {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(config.sample_rate);
        want.format = to_sdl(config.format);
        want.channels = static_cast<Uint8>(channels_);
        want.samples = static_cast<Uint16>(config.buffer_frames.value_or(0));  // 0: SDL's default
        want.callback = &SdlAudioStream::trampoline;
        want.userdata = this;
        SDL_AudioSpec have{};
        const char* name = config.device_name.empty() ? nullptr : config.device_name.c_str();
        // No change allowed: SDL converts to exactly what was asked for, and reports its device's own
        // rate and buffer in `have` all the same.
        device_ = SDL_OpenAudioDevice(name, capture_ ? 1 : 0, &want, &have, 0);
        if (device_ == 0) return std::string(SDL_GetError());
        buffer_frames_ = have.samples;
        granted_ = GrantedFormat{have.channels, static_cast<uint32_t>(have.freq), from_sdl(have.format),
                                 have.samples};
        return std::nullopt;
    }

    std::optional<std::string> start() override {
        SDL_PauseAudioDevice(device_, 0);
        return std::nullopt;
    }

    // SDL tells no latency. Its thread asks for the next buffer as soon as the device has room for
    // one, so about one buffer is still queued ahead of the one being filled.
    uint32_t output_latency_frames() const override { return capture_ ? 0 : buffer_frames_; }

    std::optional<GrantedFormat> granted() const override { return granted_; }

    // SDL marks an unplugged device stopped (and sends SDL_AUDIODEVICEREMOVED); a paused or playing
    // one is still there.
    bool lost() const override { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

  private:
    // SDL's audio thread; hands the raw buffer to the callback, which must not allocate or block.
    static void SDLCALL trampoline(void* userdata, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudioStream*>(userdata);
        AudioBuffer buffer;
        // Reading the monotonic clock is no system call where the kernel maps it into the process
        // (the vDSO on Linux), as audio servers do in their own cycles.
        buffer.callback_time = std::chrono::steady_clock::now();
        buffer.channels = self->channels_;
        buffer.frames = len / (self->channels_ * bytes_per_sample(self->format_));
        if (self->capture_) {
            switch (self->format_) {
                case SampleFormat::F32:
                    buffer.in_f32 = reinterpret_cast<const float*>(stream);
                    break;
                case SampleFormat::I16:
                    buffer.in_i16 = reinterpret_cast<const int16_t*>(stream);
                    break;
                case SampleFormat::U16:
                    buffer.in_u16 = reinterpret_cast<const uint16_t*>(stream);
                    break;
            }
        } else {
            switch (self->format_) {
                case SampleFormat::F32:
                    buffer.f32 = reinterpret_cast<float*>(stream);
                    break;
                case SampleFormat::I16:
                    buffer.i16 = reinterpret_cast<int16_t*>(stream);
                    break;
                case SampleFormat::U16:
                    buffer.u16 = reinterpret_cast<uint16_t*>(stream);
                    break;
            }
        }
        self->callback_(buffer);
    }

    AudioCallback callback_;
    SampleFormat format_;
    int channels_;
    bool capture_;
    SDL_AudioDeviceID device_ = 0;
    uint32_t buffer_frames_ = 0;
    GrantedFormat granted_;
};

std::vector<std::string> listed_device_names(bool capture) {
    std::vector<std::string> names;
    const int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        if (const char* name = SDL_GetAudioDeviceName(i, capture ? 1 : 0)) names.emplace_back(name);
    }
    return names;
}

std::optional<std::string> default_device_name(bool capture) {
    char* name = nullptr;
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(&name, &spec, capture ? 1 : 0) != 0 || name == nullptr) return std::nullopt;
    std::string copy(name);
    SDL_free(name);
    return copy;
}
}  // namespace

SdlAudioHost::SdlAudioHost() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) init_error_ = std::string(SDL_GetError());
}

SdlAudioHost::~SdlAudioHost() {
    if (!init_error_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioHost::host_label() const {
    const char* driver = init_error_ ? nullptr : SDL_GetCurrentAudioDriver();
    std::string label = driver != nullptr ? driver : "NONE";
    for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return label;
}

std::vector<std::string> SdlAudioHost::output_device_names() {
    return init_error_ ? std::vector<std::string>{} : listed_device_names(false);
}
std::vector<std::string> SdlAudioHost::input_device_names() {
    return init_error_ ? std::vector<std::string>{} : listed_device_names(true);
}
std::optional<std::string> SdlAudioHost::default_output_name() {
    return init_error_ ? std::nullopt : default_device_name(false);
}
std::optional<std::string> SdlAudioHost::default_input_name() {
    return init_error_ ? std::nullopt : default_device_name(true);
}

bool SdlAudioHost::has_default_device(bool capture) {
    if (init_error_) return false;
    if (SDL_GetNumAudioDevices(capture ? 1 : 0) > 0) return true;
    // Some drivers list nothing yet open a default device: try it once, silently.
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(48000);
    want.format = AUDIO_F32SYS;
    want.channels = capture ? 1 : 2;
    want.samples = 256;
    want.callback = &silence_callback;
    const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, nullptr, 0);
    if (probe == 0) return false;
    SDL_CloseAudioDevice(probe);
    return true;
}

HostResult<DeviceConfig> SdlAudioHost::default_config(bool capture) {
    if (init_error_) return *init_error_;
    DeviceConfig config;
    config.channels = capture ? 1 : 2;
    config.sample_rate = 48000;
    config.format = SampleFormat::F32;
    config.buffer_range = SDL_BUFFER_RANGE;
    // Not every driver can tell its device's preferred format; SDL converts from any, so the plain
    // 48 kHz float configuration above stands in for the unknown.
    char* name = nullptr;
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(&name, &spec, capture ? 1 : 0) == 0) {
        SDL_free(name);
        if (spec.channels > 0) config.channels = spec.channels;
        if (spec.freq > 0) config.sample_rate = static_cast<uint32_t>(spec.freq);
        config.format = from_sdl(spec.format);
    }
    return config;
}

bool SdlAudioHost::has_default_output() {
    return has_default_device(false);
}
bool SdlAudioHost::has_default_input() {
    return has_default_device(true);
}
HostResult<DeviceConfig> SdlAudioHost::default_output_config() {
    return default_config(false);
}
HostResult<DeviceConfig> SdlAudioHost::default_input_config() {
    return default_config(true);
}

std::optional<std::vector<SupportedConfigRange>> SdlAudioHost::supported_output_configs() {
    if (init_error_) return std::nullopt;
    // SDL resamples and converts internally: stereo float at any common rate is always available.
    return std::vector<SupportedConfigRange>{
        SupportedConfigRange{2, SDL_MIN_RATE, SDL_MAX_RATE, SampleFormat::F32, SDL_BUFFER_RANGE}};
}

HostResult<std::unique_ptr<AudioStream>> SdlAudioHost::open(const StreamConfig& config,
                                                            AudioCallback callback, bool capture) {
    if (init_error_) return *init_error_;
    const int channels = std::max(config.channels, 1);
    auto stream = std::make_unique<SdlAudioStream>(std::move(callback), config.format, channels, capture);
    if (std::optional<std::string> error = stream->open(config)) return *error;
    return std::unique_ptr<AudioStream>(std::move(stream));
}

HostResult<std::unique_ptr<AudioStream>> SdlAudioHost::open_output(const StreamConfig& config,
                                                                   AudioCallback callback) {
    return open(config, std::move(callback), false);
}

HostResult<std::unique_ptr<AudioStream>> SdlAudioHost::open_input(const StreamConfig& config,
                                                                  AudioCallback callback) {
    return open(config, std::move(callback), true);
}

}  // namespace kilnmoth
