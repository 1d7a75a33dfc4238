// Reading and writing whole files so that bad input cannot hang or exhaust the program and a
// killed or failed write never leaves a partial file under its final name. Used by the project
// files, the sample copies and every WAV the program writes. Any thread; blocking file I/O.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kilnmoth {

struct FileError {
    std::string description;  // the operating system's text, or why the file was refused
    bool operator==(const FileError&) const = default;
};

// Reads that name no limit of their own are still bounded.
inline constexpr uint64_t DEFAULT_READ_LIMIT = uint64_t{256} << 20;

// Nothing, or why the path is not a regular file (folder, FIFO, device, socket) that can be read.
// Links are followed. Opening a FIFO to read would block until a writer comes: this check never opens.
std::optional<FileError> check_regular_file(const std::filesystem::path& path);

// The whole file, only when it is a regular file of at most max_bytes; a larger one is refused
// with a text that names the limit.
std::variant<std::vector<uint8_t>, FileError> read_file_bytes(const std::filesystem::path& path,
                                                              uint64_t max_bytes = DEFAULT_READ_LIMIT);
std::variant<std::string, FileError> read_file_text(const std::filesystem::path& path,
                                                    uint64_t max_bytes = DEFAULT_READ_LIMIT);

// "<name>.tmp" beside the file: where a replacing write puts the new bytes first.
std::filesystem::path replacement_temp_path(const std::filesystem::path& path);

// Writes the bytes to the temporary file, flushes them to disk, renames the temporary file over
// the old one and flushes the folder, so a failed or interrupted write leaves the previous file
// (or none) whole. nullopt on success; on failure the temporary file is removed.
std::optional<FileError> write_file_replacing(const std::filesystem::path& path,
                                              std::span<const uint8_t> bytes);
std::optional<FileError> write_file_replacing(const std::filesystem::path& path, std::string_view text);

// A byte-for-byte copy of a regular file, made the same way (streamed, so any size costs
// little memory).
std::optional<FileError> copy_file_replacing(const std::filesystem::path& source,
                                             const std::filesystem::path& target);

// For writers that must create the file themselves (libsndfile): after they wrote and closed
// replacement_temp_path(target), this flushes it, renames it over target and flushes the folder.
// On failure the temporary file is removed.
std::optional<FileError> commit_replacement(const std::filesystem::path& target);

// The slow half of commit_replacement alone: flushes replacement_temp_path(target) to disk and
// leaves it under its temporary name, so a writer of several files can stop between them. On
// failure the temporary file is removed.
std::optional<FileError> sync_replacement(const std::filesystem::path& target);

// For a writer of several files that must appear together, in three steps: flush each temporary
// file with sync_replacement (after start_replacement_writeback on all of them, so that their
// writes to disk overlap), then rename each with rename_replacement, then flush their folder once
// with sync_folder_of.
// Starts writing replacement_temp_path(target) to disk and returns at once. Best effort.
void start_replacement_writeback(const std::filesystem::path& target);
// Renames replacement_temp_path(target) over target without flushing anything. On failure the
// temporary file is removed.
std::optional<FileError> rename_replacement(const std::filesystem::path& target);
// Flushes the folder that holds `file`, so that renames into it are durable. Best effort.
void sync_folder_of(const std::filesystem::path& file);

// Drops a temporary file left by a failed writer.
void discard_replacement(const std::filesystem::path& target);

}  // namespace kilnmoth
