// A stereo 16-bit 48 kHz WAV file written block by block, for output too long to hold in memory.
// The sample rule is wav_sample_to_i16's; libsndfile writes the container and its final sizes.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <variant>

#include "sampler/wav_io.h"

namespace kilnmoth {

class StereoWavStream {
  public:
    // Creates (or truncates) the file. Error: "WAV CREATE ERR: ...".
    static std::variant<StereoWavStream, std::string> create(const std::filesystem::path& path);

    StereoWavStream(StereoWavStream&&) noexcept;
    StereoWavStream& operator=(StereoWavStream&&) noexcept;
    ~StereoWavStream();  // closes a file that was not finished (it stays on disk as written)

    // Interleaved left/right samples. Error: "WAV WRITE ERR: ...".
    WavWriteError write(std::span<const float> interleaved);
    // Completes the header and closes the file. Error: "WAV FINALIZE ERR: ...".
    WavWriteError finish();

  private:
    struct Handle;
    explicit StereoWavStream(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

}  // namespace kilnmoth
