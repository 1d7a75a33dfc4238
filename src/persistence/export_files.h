// The export's seventeen WAV files and its MIDI file, each written under a temporary name beside
// its final one and renamed only when the whole export has succeeded: a failed or cancelled export
// removes its temporary files and never leaves a half file under a final name.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "persistence/offline_render.h"
#include "sampler/stereo_wav_stream.h"

namespace kilnmoth {

struct ExportFileNames {
    std::filesystem::path master_wav;
    std::array<std::filesystem::path, NUM_TRACKS> stem_wavs;
    std::filesystem::path midi_file;
};

class ExportFiles {
  public:
    // Creates the master and the sixteen stems under their temporary names. Error: the WAV writer's.
    static std::variant<std::unique_ptr<ExportFiles>, std::string> create(const ExportFileNames& names);
    ExportFiles(const ExportFiles&) = delete;
    ExportFiles& operator=(const ExportFiles&) = delete;
    ~ExportFiles();  // removes every temporary file left

    // Appends the block's valid frames to the master and to each stem. Error: the WAV writer's.
    WavWriteError write(const ExportBlock& block);
    // Where the MIDI file is to be written before commit.
    const std::filesystem::path& midi_temp() const { return midi_temp_; }
    // Completes the WAV files and flushes every file to disk, stopping with EXPORT_CANCELLED_TEXT
    // when `cancel` is set before the last one; then renames the master, the stems and the MIDI file
    // in that order. Errors: the WAV writer's, "WAV RENAME ERR: ...", "MIDI SAVE ERR: ...".
    std::optional<std::string> commit(const std::atomic<bool>& cancel);

  private:
    ExportFiles(const ExportFileNames& names, std::vector<StereoWavStream> wavs);

    ExportFileNames names_;
    std::array<std::filesystem::path, 1 + NUM_TRACKS> wav_temps_;  // master, then stems
    std::filesystem::path midi_temp_;
    std::vector<StereoWavStream> wavs_;
    bool committed_ = false;
};

}  // namespace kilnmoth
