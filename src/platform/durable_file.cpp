/*
 * Reads whole files through a size-checked reader and replaces files by way of a temporary
 * sibling. A read opens the file, then drain hands its chunks to a sink: a growing buffer in
 * read_all, write_all in a copy. A write goes through ReplacementFile: create resolves the target
 * and opens a fresh temporary file, the data goes to its descriptor, and commit flushes, closes,
 * renames and syncs the folder in that order. Until commit marks the object done, its destructor
 * removes the temporary file, so an early return needs no cleanup of its own.
 */
#include "platform/durable_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

constexpr size_t IO_CHUNK_BYTES = 65536;

// An errno of 0 becomes EIO, because the system's message for 0 would read like success.
FileError errno_error(int err) {
    return FileError{std::generic_category().message(err != 0 ? err : EIO)};
}

FileError not_regular_error() {
    return FileError{"not a regular file"};
}

// Whole multiples of 1 MiB are shown in MiB, the rest in bytes: 268435456 gives "256 MiB", 1500000
// gives "1500000 bytes".
std::string size_text(uint64_t bytes) {
    constexpr uint64_t MIB = uint64_t{1} << 20;
    if (bytes >= MIB && bytes % MIB == 0) return std::to_string(bytes / MIB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

FileError too_large_error(uint64_t size, uint64_t max_bytes) {
    return FileError{"file too large (" + std::to_string(size) + " bytes; the limit is " +
                     size_text(max_bytes) + ")"};
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed open does not reach
// fclose.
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

// fflush has to come first: it moves bytes from the stdio buffer to the system, and the sync
// covers only what the system already has.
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
        // Kind and size are asked of the open descriptor, not of the path, so they describe the
        // very file that will be read even if the path is replaced meanwhile. Until the reader is
        // built, each early return has to close fd itself, after saving errno where it is still
        // needed.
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

    // open returns the reader inside a variant, which moves it. Setting the source's fd_ to -1
    // keeps its destructor from closing the descriptor the new reader now owns.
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
        // A signal can interrupt a read before any byte arrives; EINTR then means try again.
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, capacity);
            if (got >= 0) {
                n = static_cast<size_t>(got);
                break;
            }
            if (errno != EINTR) return errno_error(errno);
        }
#endif
        // The total is checked before the chunk is handed out. With a limit of 100, a file of 90
        // bytes passes open, but if it has grown to 120 when read, the total passes 100 and the
        // read is refused. Exactly 100 is allowed.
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
    // A hint for reserving memory; the end of the file is found by reading, not from this number.
    uint64_t size_ = 0;
    uint64_t max_bytes_ = 0;
    uint64_t total_ = 0;
};

// Hands every chunk of the file to `sink` until the end; the first error (the reader's or the
// sink's) ends it.
template <class Sink>
std::optional<FileError> drain(RegularFileReader& reader, Sink sink) {
    // One buffer serves all rounds, so a sink has to use or copy its bytes before it returns.
    char chunk[IO_CHUNK_BYTES];
    for (;;) {
        auto got = reader.read(chunk, sizeof chunk);
        if (auto* err = std::get_if<FileError>(&got)) return *err;
        const size_t n = std::get<size_t>(got);
        if (n == 0) return std::nullopt;
        if (std::optional<FileError> err = sink(chunk, n)) return err;
    }
}

// Appends to `out`, a string or a vector of bytes. After an error `out` may hold the chunks read
// so far, so the callers return the error and drop it.
template <class Buffer>
std::optional<FileError> read_all(const fs::path& path, uint64_t max_bytes, Buffer& out) {
    auto opened = RegularFileReader::open(path, max_bytes);
    if (auto* err = std::get_if<FileError>(&opened)) return *err;
    RegularFileReader& reader = std::get<RegularFileReader>(opened);
    // open has already refused a size above max_bytes, so the reservation stays within the
    // caller's limit.
    out.reserve(static_cast<size_t>(reader.size()));
    return drain(reader, [&](const char* chunk, size_t n) -> std::optional<FileError> {
        out.insert(out.end(), chunk, chunk + n);
        return std::nullopt;
    });
}

constexpr int MAX_LINK_DEPTH = 40;  // as the system's own path lookup allows
// Only a name that is already taken uses up an attempt; another error ends create at once.
constexpr int TEMP_NAME_ATTEMPTS = 16;
constexpr std::string_view TEMP_SUFFIX = ".tmp";

// The random half of a temporary name: eight hex digits from a generator seeded once per thread.
std::string random_hex() {
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        return std::mt19937_64(
            (uint64_t{device()} << 32) ^ device() ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    }();
    // Eight digits and the terminating zero. Zero padding matters, as is_replacement_temp_name
    // expects eight digits: 0x2a becomes "0000002a".
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(generator() & 0xffffffffu));
    return text;
}

// For /music/song.wav in process 4242 this gives a name like /music/.song.wav.4242-0a1b2c3d.tmp.
// Staying in the target's folder keeps the rename within one file system. A change to the pattern
// has to be matched in is_replacement_temp_name, or leftovers are no longer recognised.
fs::path temp_name_for(const fs::path& target) {
    const std::string name = "." + target.filename().string() + "." + std::to_string(current_process_id()) +
                             "-" + random_hex() + std::string(TEMP_SUFFIX);
    return target.parent_path() / name;
}

// The exclusive flag makes the open fail with EEXIST when the name exists, so an existing file is
// not truncated and create can try another name.
int open_new_file(const fs::path& path, unsigned mode) {
#ifdef _WIN32
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
#endif
}

void close_fd(int fd) {
#ifdef _WIN32
    ::_close(fd);
#else
    ::close(fd);
#endif
}

// Renames the finished temporary file over the target; on failure the temporary file goes.
std::optional<FileError> rename_over(const fs::path& temp, const fs::path& target) {
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (!ec) return std::nullopt;
    // The cleanup has its own error code so that the text returned is the rename's.
    std::error_code ignored;
    fs::remove(temp, ignored);
    return FileError{ec.message()};
}

// Creates the temporary file, lets `fill` write into it, flushes it to disk and renames it into
// place. `fill` returns an error to abandon the write.
template <class Fill>
std::optional<FileError> write_via_temp(const fs::path& target, Fill fill) {
    auto created = ReplacementFile::create(target);
    if (auto* err = std::get_if<FileError>(&created)) return *err;
    ReplacementFile& temp = std::get<ReplacementFile>(created);
    if (std::optional<FileError> failure = fill(temp.fd())) return failure;
    return temp.commit();
}

// A write may take fewer bytes than asked: if 60 of 100 are taken, the next round offers the last
// 40. A size of 0 makes no call and succeeds, so empty input gives an empty file.
std::optional<FileError> write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
#ifdef _WIN32
        // _write returns an int, so one call is kept to 1 GiB, a count that fits; 3 GiB takes at
        // least three rounds.
        const int n = ::_write(fd, data, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
#else
        const ssize_t n = ::write(fd, data, size);
#endif
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno_error(errno);
        }
        // Without this, a write that takes nothing would repeat forever.
        if (n == 0) return errno_error(EIO);
        data += n;
        size -= static_cast<size_t>(n);
    }
    return std::nullopt;
}

bool flush_fd(int fd) {
#ifdef _WIN32
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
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

// A link /a/song that points to ../b/x leads to /a/../b/x, which is examined in turn.
// symlink_status does not follow links, so each round takes one step. A dangling link ends at the
// missing path it names, and the new file is made there.
fs::path write_target_of(const fs::path& path) {
    fs::path at = path;
    for (int depth = 0; depth < MAX_LINK_DEPTH; ++depth) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec) return at;
        const fs::path link = fs::read_symlink(at, ec);
        if (ec) return at;
        at = link.is_absolute() ? link : at.parent_path() / link;
    }
    return at;  // a loop of links: the write then fails on the path itself
}

// Looks at the permission bits alone: 0444 is read only, 0464 is not, as one write bit is enough.
// A missing path gives false, so a new file can be created.
bool is_read_only_file(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status)) return false;
    constexpr fs::perms WRITABLE = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & WRITABLE) == fs::perms::none;
}

// Links are resolved first, so the read-only check, the temporary name and the later rename all
// concern the same path.
std::variant<ReplacementFile, FileError> ReplacementFile::create(const fs::path& path) {
    const fs::path target = write_target_of(path);
    if (is_read_only_file(target)) return FileError{READ_ONLY_TEXT};
    std::error_code ec;
    const fs::file_status old = fs::status(target, ec);
    // The new file keeps what the user allowed on the old one (the umask's default for a new file).
    const unsigned mode =
        !ec && fs::is_regular_file(old) ? static_cast<unsigned>(old.permissions()) & 0777u : 0666u;
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
        const fs::path temp = temp_name_for(target);
        errno = 0;
        const int fd = open_new_file(temp, mode);
        if (fd >= 0) {
#ifndef _WIN32
            // The open applied the umask, so an old mode of 0664 under umask 022 came out as 0644;
            // fchmod puts the lost bit back.
            if (!ec && fs::is_regular_file(old)) (void)::fchmod(fd, static_cast<mode_t>(mode));
#endif
            return ReplacementFile(temp, target, fd);
        }
        if (errno != EEXIST) return errno_error(errno);
    }
    return errno_error(EEXIST);
}

ReplacementFile::ReplacementFile(fs::path temp, fs::path target, int fd)
    : temp_(std::move(temp)), target_(std::move(target)), fd_(fd) {}

// The source is left without a descriptor and marked done. Otherwise its destructor, run as create
// hands over its result, would close the descriptor and remove the file the new object relies on.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : temp_(std::move(other.temp_)),
      target_(std::move(other.target_)),
      fd_(std::exchange(other.fd_, -1)),
      done_(std::exchange(other.done_, true)) {}

// Closes before removing, since Windows normally refuses to delete an open file.
ReplacementFile::~ReplacementFile() {
    if (fd_ >= 0) close_fd(fd_);
    if (done_) return;
    std::error_code ignored;
    fs::remove(temp_, ignored);
}

// The object still owns the temporary file, and the writer has to finish and close before commit,
// which reopens the file by name to sync it. A second call returns -1.
int ReplacementFile::release_fd() {
    return std::exchange(fd_, -1);
}

// Data has to reach the disk before the name moves, or a power cut could leave the final name on
// contents that were never stored. If the flush fails, done_ is still false, so the destructor
// removes the temporary file and the target stays as it was.
std::optional<FileError> ReplacementFile::commit() {
    if (fd_ >= 0) {
        const bool flushed = flush_fd(fd_);
        const int err = errno;
        // Cleared so that the destructor does not close the same number again, which might by then
        // belong to another file.
        const int fd = std::exchange(fd_, -1);
#ifdef _WIN32
        const bool closed = ::_close(fd) == 0;
#else
        const bool closed = ::close(fd) == 0;
#endif
        if (!flushed || !closed) return errno_error(err);
    } else if (std::optional<FileError> e = sync_file(temp_)) {
        return e;
    }
    // Set before the rename because rename_over removes the temporary file itself on failure,
    // which leaves the destructor nothing to do.
    done_ = true;
    if (std::optional<FileError> e = rename_over(temp_, target_)) return e;
    sync_folder_of(target_);  // the rename is durable once the folder's entry list is on disk
    return std::nullopt;
}

long current_process_id() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// Works from the right, because the target's own name may contain dots and dashes. From
// ".my-song.v2.wav.4242-0a1b2c3d.tmp" it strips the suffix, the hex digits and the dash, then
// checks the digits after the last dot, 4242.
bool is_replacement_temp_name(std::string_view name) {
    // ".<name>.<digits>-<8 hex>.tmp"
    if (!name.starts_with('.') || !name.ends_with(TEMP_SUFFIX)) return false;
    name.remove_suffix(TEMP_SUFFIX.size());
    // Keeps the substr below in range; with fewer than eight characters its start would wrap
    // around.
    if (name.size() < 11) return false;
    const std::string_view hex = name.substr(name.size() - 8);
    if (!std::all_of(hex.begin(), hex.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return false;
    name.remove_suffix(8);
    if (!name.ends_with('-')) return false;
    name.remove_suffix(1);
    const size_t dot = name.rfind('.');
    // A last dot at index 0 is the leading one, so the name part is missing, as in
    // ".4242-0a1b2c3d.tmp"; a dot at the very end leaves no digits.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
    const std::string_view pid = name.substr(dot + 1);
    return std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void remove_leftover_temp_files(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        std::error_code entry_ec;
        if (!is_replacement_temp_name(it->path().filename().string())) continue;
        // symlink_status does not follow links, so a link or folder that bears such a name is left
        // alone.
        if (!fs::is_regular_file(it->symlink_status(entry_ec)) || entry_ec) continue;
        fs::remove(it->path(), entry_ec);
    }
}

std::optional<FileError> write_file_replacing(const fs::path& path, std::span<const uint8_t> bytes) {
    return write_via_temp(path, [&](int fd) {
        return write_all(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    });
}

std::optional<FileError> write_file_replacing(const fs::path& path, std::string_view text) {
    return write_file_replacing(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<FileError> copy_file_replacing(const fs::path& source, const fs::path& target) {
    // A copy takes the file as it is, whatever its size; only the kind of file is checked.
    auto opened = RegularFileReader::open(source, UINT64_MAX);
    // The source is opened before the temporary file is made, so an unreadable source returns
    // without touching the target's folder.
    if (auto* err = std::get_if<FileError>(&opened)) return *err;
    RegularFileReader& reader = std::get<RegularFileReader>(opened);
    return write_via_temp(target, [&](int fd) {
        return drain(reader, [&](const char* chunk, size_t n) { return write_all(fd, chunk, n); });
    });
}

std::optional<FileError> sync_file(const fs::path& file) {
    errno = 0;
    // Opened for update because _commit on Windows needs a writable descriptor; "wb" would empty
    // the file.
    FileHandle f = open_file(file, "r+b");
    const bool synced = f && flush_to_disk(f.get());
    return synced ? std::nullopt : std::optional(errno_error(errno));
}

// Offset and length 0 cover the file to its end. The call does not wait and does not flush
// metadata, so durability still needs sync_file or commit. Outside Linux this does nothing.
void start_writeback(const fs::path& file) {
#ifdef __linux__
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
#else
    (void)file;
#endif
}

// Best effort: some file systems cannot sync a folder, and the data is already safe under one of the
// two names.
void sync_folder_of(const fs::path& file) {
#ifndef _WIN32
    // A bare name such as "song.wav" has an empty parent path, which open would reject; "." names
    // its folder.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
#else
    (void)file;
#endif
}

}  // namespace kilnmoth
