/*
 * Converts interleaved float blocks to 16-bit samples in one fixed buffer and appends them to a
 * WAV file. create() opens the file, write() may then run any number of times, and finish() closes
 * it, after which further calls return an error. The Handle owns the libsndfile file and closes it
 * on destruction if finish() did not.
 */
#include "sampler/stereo_wav_stream.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace kilnmoth {

namespace {
constexpr int OUTPUT_RATE = 48000;
// An even count keeps left/right pairs whole in each libsndfile write.
constexpr size_t CONVERT_CHUNK_SAMPLES = 4096;
}  // namespace

struct StereoWavStream::Handle {
    SNDFILE* file = nullptr;
    std::array<int16_t, CONVERT_CHUNK_SAMPLES> chunk{};
    ~Handle() {
        if (file != nullptr) sf_close(file);
    }
};

StereoWavStream::StereoWavStream(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
StereoWavStream::StereoWavStream(StereoWavStream&&) noexcept = default;
StereoWavStream& StereoWavStream::operator=(StereoWavStream&&) noexcept = default;
// Defaulted here rather than in the header because destroying the unique_ptr needs the complete
// Handle type.
StereoWavStream::~StereoWavStream() = default;

std::variant<StereoWavStream, std::string> StereoWavStream::create(const std::filesystem::path& path) {
    SF_INFO info{};
    info.samplerate = OUTPUT_RATE;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    auto handle = std::make_unique<Handle>();
    handle->file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (handle->file == nullptr) return "WAV CREATE ERR: " + std::string(sf_strerror(nullptr));
    return StereoWavStream(std::move(handle));
}

WavWriteError StereoWavStream::write(std::span<const float> interleaved) {
    // Catches a stream that was moved from (no handle) as well as one already finished (no file).
    if (!handle_ || handle_->file == nullptr) return "WAV WRITE ERR: the file is closed";
    for (size_t start = 0; start < interleaved.size(); start += CONVERT_CHUNK_SAMPLES) {
        const size_t count = std::min(CONVERT_CHUNK_SAMPLES, interleaved.size() - start);
        wav_samples_to_i16(interleaved.subspan(start, count), handle_->chunk.data());
        const sf_count_t written =
            sf_write_short(handle_->file, handle_->chunk.data(), static_cast<sf_count_t>(count));
        if (written != static_cast<sf_count_t>(count))
            return "WAV WRITE ERR: " + std::string(sf_strerror(handle_->file));
    }
    return std::nullopt;
}

WavWriteError StereoWavStream::finish() {
    if (!handle_ || handle_->file == nullptr) return "WAV FINALIZE ERR: the file is closed";
    // The pointer is cleared whatever sf_close() returns, so the destructor cannot close the file
    // twice.
    const int close_error = sf_close(std::exchange(handle_->file, nullptr));
    // The SNDFILE is gone by now, so the text is looked up from the returned code instead of from
    // the file.
    if (close_error != 0) return "WAV FINALIZE ERR: " + std::string(sf_error_number(close_error));
    return std::nullopt;
}

}  // namespace kilnmoth
