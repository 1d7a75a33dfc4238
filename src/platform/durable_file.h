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

// Texts of a write refused before it began.
inline constexpr const char* READ_ONLY_TEXT = "READ ONLY";

// Where a write of `path` really lands: a symbolic link is followed to its target (through every
// link of a chain, relative links from their own folder), so the link itself stays in place and
// its target is what gets replaced. Anything else is returned as it is.
std::filesystem::path write_target_of(const std::filesystem::path& path);

// Whether `path` (followed through links) is a regular file that nobody may write: the user made it
// read only, so a replacing write must refuse instead of renaming a new file over it.
bool is_read_only_file(const std::filesystem::path& path);

// A new temporary file for replacing `target`, made beside the file a write of `target` lands on
// (write_target_of) under a name no other writer can hold: ".<name>.<process id>-<random>.tmp",
// created with O_EXCL. Renamed over the target by commit(); removed by the destructor otherwise, so
// a failed or abandoned write leaves nothing. Any thread; one object per writer.
class ReplacementFile {
  public:
    // Error: the system's text, or READ_ONLY_TEXT when the target is a read-only file. The new file
    // takes the permission bits of the file it will replace.
    static std::variant<ReplacementFile, FileError> create(const std::filesystem::path& target);
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ~ReplacementFile();

    const std::filesystem::path& temp_path() const { return temp_; }
    const std::filesystem::path& target() const { return target_; }  // after following links
    int fd() const { return fd_; }  // open for writing until release_fd() or commit()
    // Hands the open descriptor to a writer that closes it itself (libsndfile).
    int release_fd();

    // Flushes the finished file to disk, renames it over the target and flushes the folder, so an
    // interrupted commit leaves the old file or the new one whole.
    std::optional<FileError> commit();

  private:
    ReplacementFile(std::filesystem::path temp, std::filesystem::path target, int fd);
    std::filesystem::path temp_;
    std::filesystem::path target_;
    int fd_ = -1;
    bool done_ = false;  // renamed into place, or handed over
};

// This process's id, the part of a temporary name that tells which run made it.
long current_process_id();

// Whether a file name is one of ReplacementFile's temporary names (of any process).
bool is_replacement_temp_name(std::string_view file_name);

// Removes the temporary files that killed runs left in `folder` (not in its sub-folders). The
// caller holds the folder's lock, so no running writer owns them. Best effort.
void remove_leftover_temp_files(const std::filesystem::path& folder);

// Writes the bytes to a ReplacementFile and commits it: a failed or interrupted write leaves the
// previous file (or none) whole. nullopt on success. A link is written through to its target; a
// read-only file is refused (READ_ONLY_TEXT).
std::optional<FileError> write_file_replacing(const std::filesystem::path& path,
                                              std::span<const uint8_t> bytes);
std::optional<FileError> write_file_replacing(const std::filesystem::path& path, std::string_view text);

// A byte-for-byte copy of a regular file, made the same way (streamed, so any size costs
// little memory).
std::optional<FileError> copy_file_replacing(const std::filesystem::path& source,
                                             const std::filesystem::path& target);

// Flushes a finished file (written and closed by someone else) to disk. Error: the system's text.
std::optional<FileError> sync_file(const std::filesystem::path& file);
// Starts writing a finished file to disk and returns at once, so that the flushes of several files
// overlap. Best effort.
void start_writeback(const std::filesystem::path& file);
// Flushes the folder that holds `file`, so that renames into it are durable. Best effort.
void sync_folder_of(const std::filesystem::path& file);

}  // namespace kilnmoth
