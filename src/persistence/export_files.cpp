/*
 * Stages a complete export and puts it in place as one folder. create() opens the audio streams in
 * a new staging folder, write() appends blocks to them, the MIDI file is written to midi_temp(),
 * and commit() finishes, flushes and swaps. Until commit() succeeds the destructor discards the
 * staging folder, so an early return needs no cleanup of its own.
 */
#include "persistence/export_files.h"

#include <span>
#include <system_error>

#include "persistence/export_set_swap.h"
#include "persistence/file_io.h"

namespace kilnmoth {

namespace {

// Sets the order that the streams and staged paths share: the master at 0, stem t at 1 + t.
std::array<std::filesystem::path, 1 + NUM_TRACKS> wav_paths(const ExportFileNames& names) {
    std::array<std::filesystem::path, 1 + NUM_TRACKS> paths;
    paths[0] = names.master_wav;
    for (std::size_t t = 0; t < NUM_TRACKS; ++t) paths[1 + t] = names.stem_wavs[t];
    return paths;
}

// Errors are dropped because this runs during cleanup, where the caller already has its result or
// is a destructor.
void remove_quietly(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

// midi_temp_ is built from the member staging_, as the parameter has been moved from by then; this
// needs staging_ declared before it. Staged files carry their final names, so the swap renames
// folders only.
ExportFiles::ExportFiles(const ExportFileNames& names, std::filesystem::path staging,
                         std::vector<StereoExportStream> wavs)
    : export_dir_(names.master_wav.parent_path()),
      staging_(std::move(staging)),
      midi_temp_(staging_ / names.midi_file.filename()),
      wavs_(std::move(wavs)) {
    const auto finals = wav_paths(names);
    for (std::size_t i = 0; i < finals.size(); ++i) wav_temps_[i] = staging_ / finals[i].filename();
}

std::variant<std::unique_ptr<ExportFiles>, std::string> ExportFiles::create(const ExportFileNames& names,
                                                                            const ExportSettings& format) {
    const std::filesystem::path export_dir = names.master_wav.parent_path();
    std::error_code ec;
    // Does not follow links, so a symbolic link at the export path is refused as not a directory.
    const std::filesystem::file_status status = std::filesystem::symlink_status(export_dir, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        return "MKDIR EXPORT ERR: " + std::make_error_code(std::errc::not_a_directory).message();
    // Must come before the new staging folder is made, because it deletes the staging folders it
    // finds beside the export folder.
    finish_interrupted_export_swap(export_dir);
    auto staged = create_export_staging(export_dir);
    if (auto* error = std::get_if<FileError>(&staged)) return "MKDIR EXPORT ERR: " + error->description;
    const std::filesystem::path staging = std::get<std::filesystem::path>(staged);

    std::vector<StereoExportStream> wavs;
    wavs.reserve(1 + NUM_TRACKS);
    for (const std::filesystem::path& final_path : wav_paths(names)) {
        auto created = StereoExportStream::create(staging / final_path.filename(), format);
        if (auto* error = std::get_if<std::string>(&created)) {
            wavs.clear();  // close the files made so far before removing them
            remove_quietly(staging);
            return *error;
        }
        wavs.push_back(std::move(std::get<StereoExportStream>(created)));
    }
    return std::unique_ptr<ExportFiles>(new ExportFiles(names, staging, std::move(wavs)));
}

ExportFiles::~ExportFiles() {
    if (committed_) return;
    wavs_.clear();
    remove_quietly(staging_);
}

WavWriteError ExportFiles::write(const ExportBlock& block) {
    // Two samples a frame, so 512 frames take the first 1024 samples; anything after them in the
    // buffers is not written.
    const std::size_t samples = static_cast<std::size_t>(block.frames) * 2;
    if (WavWriteError e = wavs_[0].write(std::span(block.master).first(samples))) return e;
    // When a stem fails, the files before it already hold this block, so the set is out of step
    // and fit only to be discarded.
    for (std::size_t t = 0; t < NUM_TRACKS; ++t)
        if (WavWriteError e = wavs_[1 + t].write(std::span(block.stems[t]).first(samples))) return e;
    return std::nullopt;
}

std::optional<std::string> ExportFiles::commit(const std::atomic<bool>& cancel) {
    for (StereoExportStream& wav : wavs_)
        if (WavWriteError e = wav.finish()) return e;
    // Every file is on disk before the set is swapped in: a crash never leaves a half file in
    // "exports", and a cancel (the flushes of long files take a while) leaves the previous set whole.
    for (const std::filesystem::path& temp : wav_temps_) start_writeback(temp);
    // Write-back is started for the whole set before the first sync_file call waits on a single
    // file.
    start_writeback(midi_temp_);
    for (const std::filesystem::path& temp : wav_temps_) {
        if (cancel.load()) return EXPORT_CANCELLED_TEXT;
        if (std::optional<FileError> e = sync_file(temp)) return "WAV RENAME ERR: " + e->description;
    }
    // The last look at `cancel`: once the MIDI flush begins, the export runs through to the swap.
    if (cancel.load()) return EXPORT_CANCELLED_TEXT;
    if (std::optional<FileError> e = sync_file(midi_temp_)) return "MIDI SAVE ERR: " + e->description;
    if (std::optional<FileError> e = swap_in_export_set(staging_, export_dir_))
        return "WAV RENAME ERR: " + e->description;
    // Set only after the swap, so that each earlier return leaves the destructor to remove the
    // staging folder.
    committed_ = true;
    return std::nullopt;
}

}  // namespace kilnmoth
