// The export's seventeen audio files (WAV or FLAC, all in one format) and its MIDI file, written
// under their own names into a staging folder beside "exports" and swapped in as one set only when
// the whole export has succeeded: a failed or cancelled export removes its staging folder and leaves
// the previous set whole.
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
#include "project/export_settings.h"
#include "sampler/stereo_export_stream.h"

namespace kilnmoth {

// The final names, all inside one export folder.
struct ExportFileNames {
    std::filesystem::path master_wav;
    std::array<std::filesystem::path, NUM_TRACKS> stem_wavs;
    std::filesystem::path midi_file;
};

class ExportFiles {
  public:
    // Finishes a swap an earlier export left undone, then creates the staging folder beside the
    // export folder with the master and the sixteen stems in it, all in one format. Errors:
    // "MKDIR EXPORT ERR: ...", the audio writer's.
    static std::variant<std::unique_ptr<ExportFiles>, std::string> create(const ExportFileNames& names,
                                                                          const ExportSettings& format = {});
    ExportFiles(const ExportFiles&) = delete;
    ExportFiles& operator=(const ExportFiles&) = delete;
    ~ExportFiles();  // removes the staging folder unless it was swapped in

    // Appends the block's valid frames to the master and to each stem. Error: the WAV writer's.
    WavWriteError write(const ExportBlock& block);
    // Where the MIDI file is to be written before commit (inside the staging folder).
    const std::filesystem::path& midi_temp() const { return midi_temp_; }
    // Completes the WAV files and flushes every file to disk, stopping with EXPORT_CANCELLED_TEXT
    // when `cancel` is set before the last one; then swaps the set in. Errors: the WAV writer's,
    // "WAV RENAME ERR: ...", "MIDI SAVE ERR: ...".
    std::optional<std::string> commit(const std::atomic<bool>& cancel);

  private:
    ExportFiles(const ExportFileNames& names, std::filesystem::path staging,
                std::vector<StereoExportStream> wavs);

    std::filesystem::path export_dir_;
    std::filesystem::path staging_;
    std::array<std::filesystem::path, 1 + NUM_TRACKS> wav_temps_;  // master, then stems
    std::filesystem::path midi_temp_;
    std::vector<StereoExportStream> wavs_;
    bool committed_ = false;
};

}  // namespace kilnmoth
