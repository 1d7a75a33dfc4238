#include "platform/durable_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

constexpr size_t IO_CHUNK_BYTES = 65536;

FileError errno_error(int err) {
    return FileError{std::generic_category().message(err != 0 ? err : EIO)};
}

FileError not_regular_error() {
    return FileError{"not a regular file"};
}

std::string size_text(uint64_t bytes) {
    constexpr uint64_t MIB = uint64_t{1} << 20;
    if (bytes >= MIB && bytes % MIB == 0) return std::to_string(bytes / MIB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

FileError too_large_error(uint64_t size, uint64_t max_bytes) {
    return FileError{"file too large (" + std::to_string(size) + " bytes; the limit is " +
                     size_text(max_bytes) + ")"};
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileHandle open_file(const fs::path& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wmode(mode, mode + std::strlen(mode));
    return FileHandle(_wfopen(path.c_str(), wmode.c_str()));
#else
    return FileHandle(std::fopen(path.c_str(), mode));
#endif
}

bool flush_to_disk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

// A source of bytes: an open regular file, refused before a single byte is read when it is
// anything else or larger than allowed.
class RegularFileReader {
  public:
    static std::variant<RegularFileReader, FileError> open(const fs::path& path, uint64_t max_bytes) {
#ifdef _WIN32
        if (auto err = check_regular_file(path)) return *err;
        std::error_code ec;
        const uint64_t size = fs::file_size(path, ec);
        if (ec) return FileError{ec.message()};
        if (size > max_bytes) return too_large_error(size, max_bytes);
        errno = 0;
        FileHandle f = open_file(path, "rb");
        if (!f) return errno_error(errno);
        return RegularFileReader(std::move(f), size, max_bytes);
#else
        // Non-blocking, so that a FIFO put in place of the file cannot hold the open; regular
        // files ignore the flag when read.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return errno_error(errno);
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int err = errno;
            ::close(fd);
            return errno_error(err);
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            return S_ISDIR(st.st_mode) ? errno_error(EISDIR) : not_regular_error();
        }
        const auto size = static_cast<uint64_t>(st.st_size);
        if (size > max_bytes) {
            ::close(fd);
            return too_large_error(size, max_bytes);
        }
        return RegularFileReader(fd, size, max_bytes);
#endif
    }

    RegularFileReader(RegularFileReader&& other) noexcept
        : file_(std::move(other.file_)),
          fd_(std::exchange(other.fd_, -1)),
          size_(other.size_),
          max_bytes_(other.max_bytes_),
          total_(other.total_) {}
    RegularFileReader& operator=(RegularFileReader&&) = delete;
    ~RegularFileReader() {
#ifndef _WIN32
        if (fd_ >= 0) ::close(fd_);
#endif
    }

    uint64_t size() const {
        return size_;
    }  // as the file system reported it when opened

    // Up to `capacity` bytes into `buffer`; 0 at the end. A file that grows past the limit while
    // it is read is refused all the same.
    std::variant<size_t, FileError> read(char* buffer, size_t capacity) {
        size_t n = 0;
#ifdef _WIN32
        n = std::fread(buffer, 1, capacity, file_.get());
        if (n == 0 && std::ferror(file_.get())) return errno_error(EIO);
#else
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, capacity);
            if (got >= 0) {
                n = static_cast<size_t>(got);
                break;
            }
            if (errno != EINTR) return errno_error(errno);
        }
#endif
        total_ += n;
        if (total_ > max_bytes_) return too_large_error(total_, max_bytes_);
        return n;
    }

  private:
    RegularFileReader(FileHandle file, uint64_t size, uint64_t max_bytes)
        : file_(std::move(file)), size_(size), max_bytes_(max_bytes) {}
    RegularFileReader(int fd, uint64_t size, uint64_t max_bytes)
        : fd_(fd), size_(size), max_bytes_(max_bytes) {}

    FileHandle file_;  // Windows
    int fd_ = -1;      // elsewhere
    uint64_t size_ = 0;
    uint64_t max_bytes_ = 0;
    uint64_t total_ = 0;
};

// Hands every chunk of the file to `sink` until the end; the first error (the reader's or the
// sink's) ends it.
template <class Sink>
std::optional<FileError> drain(RegularFileReader& reader, Sink sink) {
    char chunk[IO_CHUNK_BYTES];
    for (;;) {
        auto got = reader.read(chunk, sizeof chunk);
        if (auto* err = std::get_if<FileError>(&got)) return *err;
        const size_t n = std::get<size_t>(got);
        if (n == 0) return std::nullopt;
        if (std::optional<FileError> err = sink(chunk, n)) return err;
    }
}

template <class Buffer>
std::optional<FileError> read_all(const fs::path& path, uint64_t max_bytes, Buffer& out) {
    auto opened = RegularFileReader::open(path, max_bytes);
    if (auto* err = std::get_if<FileError>(&opened)) return *err;
    RegularFileReader& reader = std::get<RegularFileReader>(opened);
    out.reserve(static_cast<size_t>(reader.size()));
    return drain(reader, [&](const char* chunk, size_t n) -> std::optional<FileError> {
        out.insert(out.end(), chunk, chunk + n);
        return std::nullopt;
    });
}

// Renames the finished temporary file over the target; on failure the temporary file goes.
std::optional<FileError> rename_over(const fs::path& temp, const fs::path& target) {
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (!ec) return std::nullopt;
    std::error_code ignored;
    fs::remove(temp, ignored);
    return FileError{ec.message()};
}

// Renames the finished temporary file over the target and makes both durable.
std::optional<FileError> rename_into_place(const fs::path& temp, const fs::path& target) {
    if (std::optional<FileError> e = rename_over(temp, target)) return e;
    sync_folder_of(target);  // the rename is durable once the folder's entry list is on disk
    return std::nullopt;
}

// Creates the temporary file, lets `fill` write into it, flushes it to disk and renames it into
// place. `fill` returns an error to abandon the write.
template <class Fill>
std::optional<FileError> write_via_temp(const fs::path& target, Fill fill) {
    const fs::path temp = replacement_temp_path(target);
    errno = 0;
    FileHandle f = open_file(temp, "wb");
    if (!f) return errno_error(errno);
    std::optional<FileError> failure = fill(f.get());
    if (!failure && !flush_to_disk(f.get())) failure = errno_error(errno);
    const int close_errno = errno;
    if (std::fclose(f.release()) != 0 && !failure) failure = errno_error(close_errno);
    if (failure) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return failure;
    }
    return rename_into_place(temp, target);
}

}  // namespace

std::optional<FileError> check_regular_file(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return FileError{ec.message()};
    if (fs::is_directory(status)) return errno_error(EISDIR);
    if (!fs::is_regular_file(status)) return not_regular_error();
    return std::nullopt;
}

std::variant<std::vector<uint8_t>, FileError> read_file_bytes(const fs::path& path, uint64_t max_bytes) {
    std::vector<uint8_t> bytes;
    if (auto err = read_all(path, max_bytes, bytes)) return *err;
    return bytes;
}

std::variant<std::string, FileError> read_file_text(const fs::path& path, uint64_t max_bytes) {
    std::string text;
    if (auto err = read_all(path, max_bytes, text)) return *err;
    return text;
}

fs::path replacement_temp_path(const fs::path& path) {
    fs::path temp = path;
    temp += ".tmp";
    return temp;
}

std::optional<FileError> write_file_replacing(const fs::path& path, std::span<const uint8_t> bytes) {
    return write_via_temp(path, [&](std::FILE* f) -> std::optional<FileError> {
        if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return errno_error(errno);
        return std::nullopt;
    });
}

std::optional<FileError> write_file_replacing(const fs::path& path, std::string_view text) {
    return write_file_replacing(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<FileError> copy_file_replacing(const fs::path& source, const fs::path& target) {
    // A copy takes the file as it is, whatever its size; only the kind of file is checked.
    auto opened = RegularFileReader::open(source, UINT64_MAX);
    if (auto* err = std::get_if<FileError>(&opened)) return *err;
    RegularFileReader& reader = std::get<RegularFileReader>(opened);
    return write_via_temp(target, [&](std::FILE* f) {
        return drain(reader, [&](const char* chunk, size_t n) -> std::optional<FileError> {
            if (std::fwrite(chunk, 1, n, f) != n) return errno_error(errno);
            return std::nullopt;
        });
    });
}

std::optional<FileError> sync_replacement(const fs::path& target) {
    errno = 0;
    FileHandle f = open_file(replacement_temp_path(target), "r+b");
    const bool synced = f && flush_to_disk(f.get());
    const int err = errno;
    f.reset();
    if (synced) return std::nullopt;
    discard_replacement(target);
    return errno_error(err);
}

std::optional<FileError> commit_replacement(const fs::path& target) {
    if (std::optional<FileError> e = sync_replacement(target)) return e;
    return rename_into_place(replacement_temp_path(target), target);
}

void start_replacement_writeback(const fs::path& target) {
#ifdef __linux__
    const int fd = ::open(replacement_temp_path(target).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
#else
    (void)target;
#endif
}

std::optional<FileError> rename_replacement(const fs::path& target) {
    return rename_over(replacement_temp_path(target), target);
}

// Best effort: some file systems cannot sync a folder, and the data is already safe under one of the
// two names.
void sync_folder_of(const fs::path& file) {
#ifndef _WIN32
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
#else
    (void)file;
#endif
}

void discard_replacement(const fs::path& target) {
    std::error_code ignored;
    fs::remove(replacement_temp_path(target), ignored);
}

}  // namespace kilnmoth
