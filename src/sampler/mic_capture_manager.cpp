#include "sampler/mic_capture_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <system_error>

#include "sampler/builtin_bank_sounds.h"
#include "sampler/preallocated_sample_pool.h"
#include "sampler/wav_io.h"

namespace kilnmoth {

namespace {

constexpr size_t MIN_TAKE_SAMPLES = 1200;   // 25 ms: shorter takes become the vocal phrase
constexpr size_t SYNTH_FILL_SAMPLES = 768;  // per pass without a microphone, about one 16 ms pass
constexpr float SILENCE_LEVEL = 0.001f;     // a pass whose input never reaches this counts as silent
constexpr size_t TRIM_MARGIN = 240;         // 5 ms of lead-in and tail
constexpr float MIN_TRIM_GATE = 0.01f;
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

// Input callback (audio library thread): the first channel of every frame, as float, onto the
// ring; a full ring drops the sample. Never allocates, locks or blocks.
void push_first_channel(MicSampleRing& ring, const AudioBuffer& buffer) {
    const int channels = std::max(buffer.channels, 1);
    for (int frame = 0; frame < buffer.frames; ++frame) {
        const size_t index = static_cast<size_t>(frame) * static_cast<size_t>(channels);
        float x = 0.0f;
        if (buffer.in_f32) {
            x = buffer.in_f32[index];
        } else if (buffer.in_i16) {
            x = static_cast<float>(buffer.in_i16[index]) / 32768.0f;
        } else if (buffer.in_u16) {
            x = (static_cast<float>(buffer.in_u16[index]) - 32768.0f) / 32768.0f;
        } else {
            return;
        }
        ring.push(x);
    }
}

const char* open_error_prefix(SampleFormat format) {
    switch (format) {
        case SampleFormat::I16:
            return "IN I16: ";
        case SampleFormat::U16:
            return "IN U16: ";
        case SampleFormat::F32:
            break;
    }
    return "IN F32: ";
}

std::filesystem::path take_path(const std::filesystem::path& folder, uint32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "mic_take_%02u.wav", static_cast<unsigned>(number));
    return folder / name;
}

// Only an entry that certainly exists counts: an unusable folder must end the search, and its
// write then reports the real error.
bool path_is_taken(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    return !ec && std::filesystem::exists(status);
}

}  // namespace

MicCaptureManager::MicCaptureManager(AudioHost* host, const std::string& device)
    : ring_(std::make_unique<MicSampleRing>()), host_(host), choice_(device) {
    open_input();
    take_.reserve(MAX_SAMPLE_FRAMES);
}

bool MicCaptureManager::listed(const std::string& device) const {
    const std::vector<std::string> names = input_devices();
    return std::find(names.begin(), names.end(), device) != names.end();
}

std::vector<std::string> MicCaptureManager::input_devices() const {
    return host_ ? host_->input_device_names() : std::vector<std::string>{};
}

void MicCaptureManager::choose_input(const std::string& device) {
    if (device == choice_ && stream_) return;
    choice_ = device;
    lost_device_.reset();
    device_note_.clear();
    open_input();
    if (device_note_.empty()) device_note_ = "AUDIO IN: " + (stream_ ? open_device_ + " " : "") + status_;
}

bool MicCaptureManager::check_device() {
    if (!stream_ || !stream_->lost()) return false;
    stream_.reset();
    lost_device_ = open_device_;
    status_ = "SYNTH MIC (AUDIO DEVICE LOST: " + open_device_ + ")";
    device_note_ = "AUDIO DEVICE LOST: " + open_device_;
    return true;
}

void MicCaptureManager::devices_changed() {
    if (!lost_device_ || !host_) return;
    const bool back = choice_.empty()
                          ? host_->has_default_input() &&
                                host_->default_input_name().value_or(*lost_device_) == *lost_device_
                          : listed(choice_);
    if (!back) return;
    const std::string name = *lost_device_;
    open_input();
    if (!stream_) return;
    lost_device_.reset();
    device_note_ = "AUDIO DEVICE BACK: " + name;
}

MicCaptureManager::~MicCaptureManager() = default;

void MicCaptureManager::open_input() {
    AudioHost* host = host_;
    stream_.reset();  // waits for a callback in progress before the ring is shared again
    const auto fail = [this](const std::string& reason) {
        stream_.reset();
        status_ = "SYNTH MIC (" + reason + ")";
    };
    std::string device_name = choice_;
    if (host && !device_name.empty() && !listed(device_name)) {
        device_note_ = "AUDIO INPUT NOT FOUND: " + device_name + " (SYSTEM DEFAULT USED)";
        device_name.clear();
    }
    if (!host || (device_name.empty() && !host->has_default_input())) return fail("NO MIC");

    HostResult<DeviceConfig> config = host->default_input_config();
    if (const auto* error = std::get_if<std::string>(&config)) return fail("IN CFG: " + *error);
    const DeviceConfig device = std::get<DeviceConfig>(config);
    const std::string name = std::move(device_name);

    // Ask for 48 kHz rather than the device's rate: the adapter converts, so a take recorded on a
    // 44.1 kHz microphone plays at the pitch it was sung instead of a semitone and a half sharp.
    StreamConfig stream_config;
    stream_config.channels = device.channels;
    stream_config.sample_rate = MIC_CAPTURE_RATE;
    stream_config.format = device.format;
    stream_config.device_name = name;
    MicSampleRing* ring = ring_.get();
    HostResult<std::unique_ptr<AudioStream>> opened =
        host->open_input(stream_config, [ring](AudioBuffer& buffer) { push_first_channel(*ring, buffer); });
    if (const auto* error = std::get_if<std::string>(&opened)) {
        return fail(open_error_prefix(device.format) + *error);
    }
    stream_ = std::move(std::get<std::unique_ptr<AudioStream>>(opened));
    if (!stream_) return fail(std::string(open_error_prefix(device.format)) + "no stream");
    if (const std::optional<std::string> error = stream_->start()) return fail("IN PLAY: " + *error);

    status_ = "MIC " + std::to_string(device.sample_rate / 1000) + "kHz";  // the device's own rate
    open_device_ = name.empty() ? host->default_input_name().value_or("SYSTEM DEFAULT") : name;
}

void MicCaptureManager::start_recording() {
    ring_->consume_all([](float) {});
    take_.clear();
    heard_input_ = false;
    recording_ = true;
}

void MicCaptureManager::poll_input() {
    level_ *= 0.92f;
    size_t received = 0;
    float loudest = 0.0f;
    for (;;) {
        const size_t count = ring_->pop(drain_buffer_.data(), drain_buffer_.size());
        if (count == 0) break;
        received += count;
        for (size_t k = 0; k < count; ++k) capture_sample(drain_buffer_[k], loudest);
    }
    if (!recording_ || (received > 0 && loudest >= SILENCE_LEVEL)) return;

    if (!stream_) {
        // No microphone at all: one pass worth of tone every pass.
        triggered_ = true;
        append_synthetic_tone(SYNTH_FILL_SAMPLES);
    } else if (received > 0 && !heard_input_) {
        // A device that delivers only silence: the tone stands in for exactly what arrived. A pass
        // that received nothing adds nothing, as the device's next buffer (SDL's default is about
        // 43 ms, longer than a pass) is still on its way; filling there would splice the tone
        // into a real take.
        triggered_ = true;
        append_synthetic_tone(received);
    }
}

void MicCaptureManager::capture_sample(float x, float& loudest) {
    const float magnitude = std::fabs(x);
    level_ = std::max(level_, std::min(magnitude, 1.0f));
    loudest = std::max(loudest, magnitude);
    if (!recording_) return;
    if (magnitude >= threshold_) triggered_ = heard_input_ = true;
    // Before a real trigger the take holds nothing, or only the tone that stands in for silence.
    if (heard_input_ && take_.size() < static_cast<size_t>(MAX_SAMPLE_FRAMES)) take_.push_back(x);
}

// A stepped two-partial tone from middle C, so a machine without a microphone still records.
void MicCaptureManager::append_synthetic_tone(size_t count) {
    for (size_t k = 0; k < count && take_.size() < static_cast<size_t>(MAX_SAMPLE_FRAMES); ++k) {
        const float t = static_cast<float>(take_.size()) / 48000.0f;
        const float envelope = (1.0f - std::exp(-35.0f * t)) * std::exp(-1.4f * t);
        // Rises a quarter of the base frequency every eighth of a second, wrapping after three.
        const float step = std::fmod(std::floor(8.0f * t) * 0.25f, 3.0f);
        const float frequency = (step + 1.0f) * 261.63f;
        const float advanced = synth_phase_ + frequency / 48000.0f;
        synth_phase_ = advanced - std::floor(advanced);
        const float sample = envelope * (0.65f * std::sin(TWO_PI * synth_phase_) +
                                         0.35f * std::sin(2.0f * TWO_PI * synth_phase_));
        take_.push_back(sample);
        level_ = std::max(level_, std::fabs(sample));
    }
}

std::pair<size_t, size_t> mic_take_trim_range(const std::vector<float>& take, float gate) {
    const auto loud = [gate](float x) { return std::fabs(x) >= gate; };
    const auto first = std::find_if(take.begin(), take.end(), loud);
    if (first == take.end()) return {0, take.size()};
    const auto last = std::find_if(take.rbegin(), take.rend(), loud);
    const auto first_index = static_cast<size_t>(first - take.begin());
    const auto last_index = take.size() - 1 - static_cast<size_t>(last - take.rbegin());
    const size_t begin = first_index > TRIM_MARGIN ? first_index - TRIM_MARGIN : 0;
    const size_t end = std::min(last_index + TRIM_MARGIN + 1, take.size());
    return {begin, end};
}

MicTakeResult MicCaptureManager::finish_recording(const std::filesystem::path& folder) {
    recording_ = false;
    triggered_ = false;
    heard_input_ = false;
    if (take_.size() < MIN_TAKE_SAMPLES) {
        const std::vector<float> phrase = synthesize_vocal_phrase();
        take_.assign(phrase.begin(), phrase.end());  // keeps the reserved capacity
    }
    const auto [begin, end] = mic_take_trim_range(take_, std::max(threshold_, MIN_TRIM_GATE));

    // The next number whose file does not exist yet, so a take never replaces an older one.
    do {
        ++take_counter_;
    } while (path_is_taken(take_path(folder, take_counter_)));
    const std::filesystem::path path = take_path(folder, take_counter_);

    const std::span<const float> trimmed(take_.data() + begin, end - begin);
    if (WavWriteError error = save_wav_48k(path, trimmed)) return std::move(*error);
    WavLoadResult loaded = load_wav_resampled_48k(path);
    if (auto* error = std::get_if<std::string>(&loaded)) return std::move(*error);
    return SampleSlotData::from_samples(path.filename().string(), path,
                                        std::move(std::get<std::vector<float>>(loaded)));
}

}  // namespace kilnmoth
