// One writer per folder: an exclusive lock (flock) on "<folder>/.kilnmoth.lock", held for as long as
// the FolderLock lives. The system drops it when the process ends, however it ends, so a holder
// that died never blocks a start. The lock file stays (it is empty); only the lock comes and goes.
// The calling thread blocks at most for the wait it asks for.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <variant>

namespace kilnmoth {

inline constexpr const char* FOLDER_LOCK_FILE_NAME = ".kilnmoth.lock";

struct FolderLockRefusal {
    bool held_elsewhere = false;  // another process holds the lock (else the lock file cannot be made)
    std::string description;      // the system's text when the lock file cannot be opened
};

class FolderLock {
  public:
    // Takes the folder's lock, trying again every few milliseconds for up to `wait` while another
    // process holds it. The folder must exist.
    static std::variant<FolderLock, FolderLockRefusal> acquire(const std::filesystem::path& folder,
                                                               std::chrono::milliseconds wait = {});
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    const std::filesystem::path& folder() const { return folder_; }

  private:
    FolderLock(std::filesystem::path folder, int fd);
    std::filesystem::path folder_;
    int fd_ = -1;
};

// Whether another process holds the folder's lock right now. Creates nothing; false when there is
// no lock file. A lock this process holds itself counts too (flock knows no owner), so callers ask
// only about folders they do not hold.
bool folder_lock_held_elsewhere(const std::filesystem::path& folder);

}  // namespace kilnmoth
