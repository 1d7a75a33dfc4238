// Whole-file reads and crash-safe whole-file writes for the project files.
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
    std::string description;  // the operating system's text
};

std::variant<std::vector<uint8_t>, FileError> read_file_bytes(const std::filesystem::path& path);
std::variant<std::string, FileError> read_file_text(const std::filesystem::path& path);

// Writes to "<name>.tmp" beside the file, flushes it to disk and renames it over the old file,
// so a failed or interrupted save leaves the previous file whole. nullopt on success.
std::optional<FileError> write_file_replacing(const std::filesystem::path& path,
                                              std::span<const uint8_t> bytes);
std::optional<FileError> write_file_replacing(const std::filesystem::path& path, std::string_view text);

// The temporary file write_file_replacing uses for a path.
std::filesystem::path replacement_temp_path(const std::filesystem::path& path);

}  // namespace kilnmoth
