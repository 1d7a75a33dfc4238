#include "persistence/export_files.h"

#include <span>
#include <system_error>

#include "persistence/file_io.h"

namespace kilnmoth {

namespace {

std::array<std::filesystem::path, 1 + NUM_TRACKS> wav_paths(const ExportFileNames& names) {
    std::array<std::filesystem::path, 1 + NUM_TRACKS> paths;
    paths[0] = names.master_wav;
    for (std::size_t t = 0; t < NUM_TRACKS; ++t) paths[1 + t] = names.stem_wavs[t];
    return paths;
}

void remove_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// A folder under a final name would only fail the rename after the whole render: say so first.
std::optional<std::string> folder_in_the_way(const ExportFileNames& names) {
    std::error_code ec;
    for (const std::filesystem::path& final_path : wav_paths(names))
        if (std::filesystem::is_directory(final_path, ec))
            return "WAV CREATE ERR: " + final_path.filename().string() + " is a folder";
    if (std::filesystem::is_directory(names.midi_file, ec))
        return "MIDI SAVE ERR: " + names.midi_file.filename().string() + " is a folder";
    return std::nullopt;
}

}  // namespace

ExportFiles::ExportFiles(const ExportFileNames& names, std::vector<StereoWavStream> wavs)
    : names_(names), midi_temp_(replacement_temp_path(names.midi_file)), wavs_(std::move(wavs)) {
    const auto finals = wav_paths(names);
    for (std::size_t i = 0; i < finals.size(); ++i) wav_temps_[i] = replacement_temp_path(finals[i]);
}

std::variant<std::unique_ptr<ExportFiles>, std::string> ExportFiles::create(const ExportFileNames& names) {
    if (auto error = folder_in_the_way(names)) return *error;
    std::vector<StereoWavStream> wavs;
    wavs.reserve(1 + NUM_TRACKS);
    for (const std::filesystem::path& final_path : wav_paths(names)) {
        const std::filesystem::path temp = replacement_temp_path(final_path);
        auto created = StereoWavStream::create(temp);
        if (auto* error = std::get_if<std::string>(&created)) {
            wavs.clear();  // close the files made so far before removing them
            for (const std::filesystem::path& made : wav_paths(names))
                remove_quietly(replacement_temp_path(made));
            return *error;
        }
        wavs.push_back(std::move(std::get<StereoWavStream>(created)));
    }
    return std::unique_ptr<ExportFiles>(new ExportFiles(names, std::move(wavs)));
}

ExportFiles::~ExportFiles() {
    if (committed_) return;
    wavs_.clear();
    for (const std::filesystem::path& temp : wav_temps_) remove_quietly(temp);
    remove_quietly(midi_temp_);
}

WavWriteError ExportFiles::write(const ExportBlock& block) {
    const std::size_t samples = static_cast<std::size_t>(block.frames) * 2;
    if (WavWriteError e = wavs_[0].write(std::span(block.master).first(samples))) return e;
    for (std::size_t t = 0; t < NUM_TRACKS; ++t)
        if (WavWriteError e = wavs_[1 + t].write(std::span(block.stems[t]).first(samples))) return e;
    return std::nullopt;
}

std::optional<std::string> ExportFiles::commit(const std::atomic<bool>& cancel) {
    for (StereoWavStream& wav : wavs_)
        if (WavWriteError e = wav.finish()) return e;
    // Every file is on disk before any takes its final name: a crash never leaves a half file there,
    // and a cancel (the flushes of long files take a while) leaves the previous export whole.
    const auto finals = wav_paths(names_);
    for (const std::filesystem::path& final_path : finals) start_replacement_writeback(final_path);
    start_replacement_writeback(names_.midi_file);
    for (const std::filesystem::path& final_path : finals) {
        if (cancel.load()) return EXPORT_CANCELLED_TEXT;
        if (std::optional<FileError> e = sync_replacement(final_path))
            return "WAV RENAME ERR: " + e->description;
    }
    if (cancel.load()) return EXPORT_CANCELLED_TEXT;
    if (std::optional<FileError> e = sync_replacement(names_.midi_file))
        return "MIDI SAVE ERR: " + e->description;

    // Everything is on disk: the renames, and one flush of each folder for all of them.
    for (const std::filesystem::path& final_path : finals)
        if (std::optional<FileError> e = rename_replacement(final_path))
            return "WAV RENAME ERR: " + e->description;
    if (std::optional<FileError> e = rename_replacement(names_.midi_file))
        return "MIDI SAVE ERR: " + e->description;
    sync_folder_of(finals.front());
    if (names_.midi_file.parent_path() != finals.front().parent_path()) sync_folder_of(names_.midi_file);
    committed_ = true;
    return std::nullopt;
}

}  // namespace kilnmoth
