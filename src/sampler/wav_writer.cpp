// The WAV writers: 16-bit PCM at 48 kHz, canonical 44-byte header (libsndfile writes the container).
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

#include "platform/durable_file.h"
#include "sampler/wav_io.h"

namespace kilnmoth {

namespace {

constexpr int OUTPUT_RATE = 48000;
constexpr size_t WRITE_CHUNK_SAMPLES = 4096;

// libsndfile writes a temporary file of this writer's own beside the target; only a finished, flushed
// file is renamed into place, so an interrupted or failed write never leaves a partial WAV under the
// final name, and two writers of one name never share a file.
WavWriteError write_pcm16(const std::filesystem::path& path, std::span<const float> samples, int channels) {
    // The file goes in beside the target first, so a folder in its place must be refused here.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return "WAV CREATE ERR: " + std::make_error_code(std::errc::is_a_directory).message();
    SF_INFO info{};
    info.samplerate = OUTPUT_RATE;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    auto created = ReplacementFile::create(path);
    if (auto* e = std::get_if<FileError>(&created)) return "WAV CREATE ERR: " + e->description;
    ReplacementFile& temp = std::get<ReplacementFile>(created);
    SNDFILE* file = sf_open_fd(temp.release_fd(), SFM_WRITE, &info, SF_TRUE);  // closes the descriptor
    if (!file) return "WAV CREATE ERR: " + std::string(sf_strerror(nullptr));

    std::array<int16_t, WRITE_CHUNK_SAMPLES> chunk{};
    for (size_t start = 0; start < samples.size(); start += WRITE_CHUNK_SAMPLES) {
        const size_t count = std::min(WRITE_CHUNK_SAMPLES, samples.size() - start);
        wav_samples_to_i16(samples.subspan(start, count), chunk.data());
        const sf_count_t written = sf_write_short(file, chunk.data(), static_cast<sf_count_t>(count));
        if (written != static_cast<sf_count_t>(count)) {
            std::string error = "WAV WRITE ERR: " + std::string(sf_strerror(file));
            sf_close(file);
            return error;
        }
    }
    const int close_error = sf_close(file);
    if (close_error != 0) return "WAV FINALIZE ERR: " + std::string(sf_error_number(close_error));
    if (std::optional<FileError> e = temp.commit()) return "WAV FINALIZE ERR: " + e->description;
    return std::nullopt;
}

}  // namespace

WavWriteError save_wav_48k(const std::filesystem::path& path, std::span<const float> samples) {
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return "DIR ERR: " + ec.message();
    }
    return write_pcm16(path, samples, 1);
}

WavWriteError write_stereo_wav_48k(const std::filesystem::path& path, std::span<const float> interleaved) {
    return write_pcm16(path, interleaved, 2);
}

}  // namespace kilnmoth
