/*
 * Reads whole files into memory and replaces whole files through a temporary file beside the
 * target. Both readers share one template that fills a byte vector or a string. A write goes to
 * the temporary name, is flushed to disk and closed, and is then renamed over the target, so a
 * failed write leaves the previous file as it was. Failures come back as a FileError holding the
 * system's text.
 */
#include "persistence/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kilnmoth {

namespace {

// The result of fclose is dropped here, which is fine for reading; the writer releases its handle
// and closes it by hand to see that result.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileError errno_error(int err) {
    return FileError{std::generic_category().message(err)};
}

FileHandle open_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wmode(mode, mode + std::strlen(mode));
    return FileHandle(_wfopen(path.c_str(), wmode.c_str()));
#else
    return FileHandle(std::fopen(path.c_str(), mode));
#endif
}

// Reads to the end; the buffer grows with the data actually read, never with a size claimed
// up front.
template <class Buffer>
std::optional<FileError> read_all(const std::filesystem::path& path, Buffer& out) {
    // Cleared first so that an old error code is not reported for this file.
    errno = 0;
    FileHandle f = open_file(path, "rb");
    if (!f) return errno_error(errno != 0 ? errno : ENOENT);
    char chunk[65536];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
        out.insert(out.end(), chunk, chunk + n);
        // A short count means the end or an error, and ferror tells them apart below. A file of
        // 70000 bytes arrives as 65536 and 4464; one of exactly 65536 needs a second read that
        // returns 0.
        if (n < sizeof chunk) break;
    }
    if (std::ferror(f.get())) return errno_error(errno != 0 ? errno : EIO);
    return std::nullopt;
}

// fflush must come first: it hands the C library's buffer to the system, and the second call
// pushes the system's copy to disk.
bool flush_to_disk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

}  // namespace

std::variant<std::vector<uint8_t>, FileError> read_file_bytes(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (auto err = read_all(path, bytes)) return *err;
    return bytes;
}

std::variant<std::string, FileError> read_file_text(const std::filesystem::path& path) {
    std::string text;
    if (auto err = read_all(path, text)) return *err;
    return text;
}

std::filesystem::path replacement_temp_path(const std::filesystem::path& path) {
    // The suffix is added after the extension, so "a.wav" becomes "a.wav.tmp". Staying in the same
    // folder lets the rename work within one file system; two writers of one path would share this
    // name.
    std::filesystem::path temp = path;
    temp += ".tmp";
    return temp;
}

std::optional<FileError> write_file_replacing(const std::filesystem::path& path,
                                              std::span<const uint8_t> bytes) {
    const std::filesystem::path temp = replacement_temp_path(path);
    errno = 0;
    FileHandle f = open_file(temp, "wb");
    if (!f) return errno_error(errno != 0 ? errno : EIO);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    const bool flushed = written && flush_to_disk(f.get());
    // Saved now because fclose and remove may change errno.
    const int write_errno = errno;
    const bool closed = std::fclose(f.release()) == 0;
    std::error_code ec;
    if (!written || !flushed || !closed) {
        std::filesystem::remove(temp, ec);
        return errno_error(write_errno != 0 ? write_errno : EIO);
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return FileError{ec.message()};
    }
    return std::nullopt;
}

std::optional<FileError> write_file_replacing(const std::filesystem::path& path, std::string_view text) {
    return write_file_replacing(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace kilnmoth
