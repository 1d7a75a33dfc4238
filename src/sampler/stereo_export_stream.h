// A stereo export file written block by block, for output too long to hold in memory: WAV 16-bit,
// 24-bit or 32-bit float, or FLAC 16 or 24-bit, at 48 kHz as rendered or converted to 44.1 kHz.
// The default format (16-bit WAV at 48 kHz) keeps wav_sample_to_i16's rule, byte for byte; every
// other integer format is dithered (TPDF) as it drops from the render's 32-bit floats.
// libsndfile writes the container and its final sizes.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "project/export_settings.h"
#include "sampler/wav_io.h"

namespace kilnmoth {

class StereoExportStream {
  public:
    // Creates (or truncates) the file. Error: "WAV CREATE ERR: ..." ("FLAC CREATE ERR: ..." for FLAC).
    static std::variant<StereoExportStream, std::string> create(const std::filesystem::path& path,
                                                                const ExportSettings& format = {});

    StereoExportStream(StereoExportStream&&) noexcept;
    StereoExportStream& operator=(StereoExportStream&&) noexcept;
    ~StereoExportStream();  // closes a file that was not finished (it stays on disk as written)

    // Interleaved left/right samples at 48 kHz. Error: "WAV WRITE ERR: ..." (or "FLAC WRITE ERR").
    WavWriteError write(std::span<const float> interleaved);
    // Writes what the rate converter still holds, completes the header and closes the file.
    // Error: "WAV FINALIZE ERR: ..." (or "FLAC FINALIZE ERR").
    WavWriteError finish();

  private:
    struct Handle;
    explicit StereoExportStream(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

}  // namespace kilnmoth
