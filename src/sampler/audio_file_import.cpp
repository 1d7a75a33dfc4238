#include "sampler/audio_file_import.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "platform/durable_file.h"
#include "sampler/preallocated_sample_pool.h"
#include "sampler/wav_io.h"

namespace kilnmoth {

namespace {

constexpr int INTERNAL_RATE = 48000;
constexpr std::size_t READ_CHUNK_FRAMES = 16384;
// Input frames past those the cut keeps that the converter still looks at (its filter's reach).
constexpr std::size_t CONVERTER_MARGIN_FRAMES = 4096;

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

std::string lower_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string unsupported(const std::filesystem::path& path, const std::string& why) {
    const std::string type(audio_file_type(path).value_or("UNKNOWN TYPE"));
    return "UNSUPPORTED FORMAT (" + type + ": " + why + ")";
}

// A WAV the project's own reader takes at 48 kHz: read by that reader, so the samples are exactly
// those a saved project will load again from a copy of the file.
bool is_plain_wav(const SF_INFO& info) {
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int sub = info.format & SF_FORMAT_SUBMASK;
    const bool pcm = sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_16 ||
                     sub == SF_FORMAT_PCM_24 || sub == SF_FORMAT_PCM_32 || sub == SF_FORMAT_FLOAT;
    return (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) && pcm && info.samplerate == INTERNAL_RATE;
}

// Mono frames: each frame's channels averaged, NaN as silence, clamped to -1..1. Stops after
// `max_frames` or where the data ends (a damaged tail ends the sample, it does not fail it).
std::vector<float> read_mono(SNDFILE* file, int channels, std::size_t max_frames) {
    std::vector<float> mono;
    std::vector<float> chunk(READ_CHUNK_FRAMES * static_cast<std::size_t>(channels));
    while (mono.size() < max_frames) {
        const auto want = static_cast<sf_count_t>(std::min(READ_CHUNK_FRAMES, max_frames - mono.size()));
        const sf_count_t got = sf_readf_float(file, chunk.data(), want);
        if (got <= 0) break;
        for (sf_count_t f = 0; f < got; ++f) {
            float sum = -0.0f;
            for (int c = 0; c < channels; ++c) sum += chunk[static_cast<std::size_t>(f * channels + c)];
            const float mean = sum / static_cast<float>(channels);
            mono.push_back(std::isnan(mean) ? 0.0f : std::clamp(mean, -1.0f, 1.0f));
        }
    }
    return mono;
}

// Best-quality sinc conversion to 48 kHz: exactly ceil(n x 48000 / rate) frames, cut at the most a
// slot holds.
std::variant<std::vector<float>, std::string> to_48k(const std::vector<float>& mono, int rate) {
    const auto n = static_cast<uint64_t>(mono.size());
    const uint64_t exact =
        (n * INTERNAL_RATE + static_cast<uint64_t>(rate) - 1) / static_cast<uint64_t>(rate);
    const auto frames = static_cast<std::size_t>(std::min<uint64_t>(exact, MAX_SAMPLE_FRAMES));
    // Room for the converter's whole output: it may give a frame more than the cut keeps.
    std::vector<float> out(static_cast<std::size_t>(exact) + 16, 0.0f);
    SRC_DATA data{};
    data.data_in = mono.data();
    data.input_frames = static_cast<long>(mono.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = static_cast<double>(INTERNAL_RATE) / static_cast<double>(rate);
    if (const int error = src_simple(&data, SRC_SINC_BEST_QUALITY, 1); error != 0)
        return "RESAMPLE ERR: " + std::string(src_strerror(error));
    out.resize(frames);  // the converter's few missing frames at the very end stay silent
    for (float& x : out) x = std::clamp(x, -1.2f, 1.2f);
    return out;
}

}  // namespace

std::optional<std::string_view> audio_file_type(const std::filesystem::path& name) {
    const std::string extension = lower_case(name.extension().string());
    for (const AudioFileType& type : AUDIO_FILE_TYPES)
        if (type.extension == extension) return type.label;
    return std::nullopt;
}

std::variant<ImportedAudio, std::string> import_audio_file(const std::filesystem::path& path) {
    // A folder, FIFO or device is refused before libsndfile opens it (a FIFO would block the open).
    if (std::optional<FileError> e = check_regular_file(path)) return unsupported(path, e->description);
    SF_INFO info{};
    SndfilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) return unsupported(path, lower_case(sf_strerror(nullptr)));
    if (info.channels < 1) return unsupported(path, "no channels");
    if (info.samplerate <= 0) return unsupported(path, "no sample rate");

    ImportedAudio audio;
    audio.channels = info.channels;
    audio.sample_rate = info.samplerate;
    if (info.channels > 2) audio.note = "MIXED " + std::to_string(info.channels) + " CHANNELS TO MONO";
    if (is_plain_wav(info)) {
        file.reset();
        WavLoadResult loaded = load_wav_resampled_48k(path);
        if (auto* error = std::get_if<std::string>(&loaded)) return unsupported(path, *error);
        audio.samples = std::move(std::get<std::vector<float>>(loaded));
        if (audio.samples.empty()) return std::string("EMPTY FILE");
        audio.same_as_file = true;
        return audio;
    }
    // Only the source frames the cut at four seconds keeps, plus what the converter looks ahead.
    const uint64_t needed =
        static_cast<uint64_t>(MAX_SAMPLE_FRAMES) * static_cast<uint64_t>(info.samplerate) / INTERNAL_RATE +
        CONVERTER_MARGIN_FRAMES;
    std::vector<float> mono = read_mono(file.get(), info.channels, static_cast<std::size_t>(needed));
    if (mono.empty()) {
        if (sf_error(file.get()) != SF_ERR_NO_ERROR)
            return unsupported(path, lower_case(sf_strerror(file.get())));
        return std::string("EMPTY FILE");
    }
    if (info.samplerate == INTERNAL_RATE) {  // a FLAC, AIFF, ... at the internal rate
        if (mono.size() > MAX_SAMPLE_FRAMES) mono.resize(MAX_SAMPLE_FRAMES);
        audio.samples = std::move(mono);
    } else {
        auto converted = to_48k(mono, info.samplerate);
        if (auto* error = std::get_if<std::string>(&converted)) return unsupported(path, *error);
        audio.samples = std::move(std::get<std::vector<float>>(converted));
    }
    return audio;
}

}  // namespace kilnmoth
