/*
 * Takes and probes a per-folder flock whose lifetime is that of an open descriptor. acquire opens
 * the lock file, tries the lock without blocking and sleeps between tries until the deadline; on
 * success the descriptor moves into a FolderLock, whose destructor closes it and so releases the
 * lock. Moves leave -1 behind, so one object closes each descriptor.
 */
#include "platform/folder_lock.h"

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kilnmoth {

namespace {

constexpr std::chrono::milliseconds RETRY_INTERVAL{50};

std::string system_text(int err) {
    return std::generic_category().message(err);
}

#ifndef _WIN32
// The lock file, made when missing; a folder that cannot take a new file may still hold one to read.
int open_lock_file(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    return fd;
}

// On false, errno is left for acquire, which tells a held lock (EWOULDBLOCK) from other errors.
bool try_lock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}
#endif

}  // namespace

std::variant<FolderLock, FolderLockRefusal> FolderLock::acquire(const std::filesystem::path& folder,
                                                                std::chrono::milliseconds wait) {
#ifdef _WIN32
    (void)wait;
    return FolderLock(folder, -1);  // no flock: one writer per folder is not enforced there
#else
    const int fd = open_lock_file(folder / FOLDER_LOCK_FILE_NAME);
    if (fd < 0) return FolderLockRefusal{false, system_text(errno)};
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (try_lock(fd)) return FolderLock(folder, fd);
        const int err = errno;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            return FolderLockRefusal{false, system_text(err)};
        }
        // Checked after a try, so a wait of 0 still makes one attempt. With 120 ms, tries fall
        // near 0, 50, 100 and 150 ms.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return FolderLockRefusal{true, system_text(err)};
        }
        std::this_thread::sleep_for(RETRY_INTERVAL);
    }
#endif
}

FolderLock::FolderLock(std::filesystem::path folder, int fd) : folder_(std::move(folder)), fd_(fd) {}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    // Without this check, a self-move would close the descriptor and then keep its number.
    if (this == &other) return *this;
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_);
#endif
    folder_ = std::move(other.folder_);
    fd_ = std::exchange(other.fd_, -1);
    return *this;
}

FolderLock::~FolderLock() {
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
#endif
}

bool folder_lock_held_elsewhere(const std::filesystem::path& folder) {
#ifdef _WIN32
    (void)folder;
    return false;
#else
    const int fd = ::open((folder / FOLDER_LOCK_FILE_NAME).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A free lock is taken for a moment here and given back by the close.
    const bool free = try_lock(fd);
    ::close(fd);
    return !free;
#endif
}

}  // namespace kilnmoth
