// The WAV reader: libsndfile opens and decodes the container; the conversions to the internal form
// (exact integer divisor, mono mix-down, resampling) are ours.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/durable_file.h"
#include "sampler/sample_resampler.h"
#include "sampler/wav_io.h"

namespace kilnmoth {

namespace {

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

constexpr size_t READ_CHUNK_SAMPLES = 65536;  // per read call, across all channels
constexpr size_t RESERVE_LIMIT = 1u << 22;    // a lying header never reserves more than this

std::string open_error(const std::string& description) {
    return "WAV OPEN ERR: " + description;
}

// Bits per sample of the integer PCM subtypes we accept; 0 for 32-bit float; -1 for anything else.
int pcm_bits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8:
            return 8;
        case SF_FORMAT_PCM_16:
            return 16;
        case SF_FORMAT_PCM_24:
            return 24;
        case SF_FORMAT_PCM_32:
            return 32;
        case SF_FORMAT_FLOAT:
            return 0;
        default:
            return -1;
    }
}

bool is_wav_container(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
}

// Averages each frame's channels (summed from -0.0 in channel order) into one clamped value.
// A NaN from a corrupt float file becomes silence so it cannot poison the voices' filters.
void append_mono(std::vector<float>& mono, const float* samples, size_t count, int channels) {
    for (size_t start = 0; start < count; start += static_cast<size_t>(channels)) {
        const size_t group = std::min<size_t>(static_cast<size_t>(channels), count - start);
        float sum = -0.0f;
        for (size_t c = 0; c < group; ++c) sum += samples[start + c];
        const float mean = sum / static_cast<float>(group);
        mono.push_back(std::isnan(mean) ? 0.0f : std::clamp(mean, -1.0f, 1.0f));
    }
}

// Reads whole frames until the file ends or `max_frames` are in; a read error ends the data.
std::vector<float> read_mono(SNDFILE* file, const SF_INFO& info, int bits, size_t max_frames) {
    const int channels = info.channels;
    const auto chunk_frames = static_cast<sf_count_t>(std::max<size_t>(1, READ_CHUNK_SAMPLES / channels));
    std::vector<float> mono;
    mono.reserve(
        std::min({static_cast<size_t>(std::max<sf_count_t>(info.frames, 0)), max_frames, RESERVE_LIMIT}));
    std::vector<float> buf(static_cast<size_t>(chunk_frames) * static_cast<size_t>(channels));
    std::vector<int> ints(bits > 0 ? buf.size() : 0);
    // 2^(b-1) - 1: 127, 32767, 8388607, 2147483647 (as a float).
    const float divisor = bits > 0 ? static_cast<float>((int64_t{1} << (bits - 1)) - 1) : 1.0f;
    while (mono.size() < max_frames) {
        const sf_count_t want =
            std::min<sf_count_t>(chunk_frames, static_cast<sf_count_t>(max_frames - mono.size()));
        sf_count_t got = 0;
        if (bits > 0) {
            got = sf_readf_int(file, ints.data(), want);
            const size_t count = static_cast<size_t>(std::max<sf_count_t>(got, 0)) * channels;
            for (size_t k = 0; k < count; ++k) {
                // libsndfile left-justifies integer samples in 32 bits; the shift restores them.
                const int value = ints[k] >> (32 - bits);
                buf[k] = std::clamp(static_cast<float>(value) / divisor, -1.0f, 1.0f);
            }
        } else {
            got = sf_readf_float(file, buf.data(), want);
        }
        if (got <= 0) break;
        append_mono(mono, buf.data(), static_cast<size_t>(got) * static_cast<size_t>(channels), channels);
    }
    return mono;
}

}  // namespace

WavLoadResult load_wav_resampled_48k(const std::filesystem::path& path) {
    // A folder, FIFO or device is refused before libsndfile opens it (a FIFO would block the open).
    if (std::optional<FileError> e = check_regular_file(path)) return open_error(e->description);
    SF_INFO info{};
    SndfilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) return open_error(sf_strerror(nullptr));
    if (!is_wav_container(info.format)) return open_error("not a RIFF WAVE file");
    const int bits = pcm_bits(info.format);
    if (bits < 0) return open_error("unsupported sample format (integer PCM 8-32 bit or 32-bit float only)");
    if (info.channels < 1) return open_error("no channels");
    if (info.samplerate < 0) return open_error("bad sample rate");

    const auto rate = static_cast<uint32_t>(info.samplerate);
    const std::vector<float> mono = read_mono(file.get(), info, bits, source_frames_needed_for_48k(rate));
    return resample_to_48k(mono, rate);
}

}  // namespace kilnmoth
