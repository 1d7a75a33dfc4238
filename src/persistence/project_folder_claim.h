// One writer per project folder: the lock on the project folder that this program writes (its
// active project), moved when it starts writing another one. Leftovers of killed runs in a folder
// are removed once its lock is held. UI thread (or the headless export's thread).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/folder_lock.h"

namespace kilnmoth {

inline constexpr const char* PROJECT_IN_USE_PREFIX = "PROJECT IN USE: ";
// How long a headless export waits for a folder that another program is writing.
inline constexpr std::chrono::milliseconds HEADLESS_LOCK_WAIT{5000};

class ProjectFolderClaim {
  public:
    explicit ProjectFolderClaim(std::chrono::milliseconds wait = {}) : wait_(wait) {}

    // Holds the lock of `folder` (made with its parents when missing), giving up the folder held
    // before; keeps the old one when the new one is refused. Error: "PROJECT IN USE: <folder>" when
    // another program holds it. A folder where no lock file can be made is written unlocked: the
    // write itself then reports why it failed.
    std::optional<std::string> claim(const std::filesystem::path& folder);
    // Gives the lock up when it is the one held (before that folder is deleted).
    void release_if(const std::filesystem::path& folder);
    bool holds(const std::filesystem::path& folder) const;
    std::chrono::milliseconds wait() const { return wait_; }

  private:
    std::chrono::milliseconds wait_;
    std::optional<FolderLock> lock_;
};

// Removes the temporary files and unfinished export folders that killed runs left in a project
// folder; finishes an export swap cut short. The caller holds the folder's lock.
void remove_project_leftovers(const std::filesystem::path& project_folder);

// For each project under base that no running program holds: its leftovers removed as above, under
// its lock for the while. The caller holds the working folder's lock.
void remove_leftovers_of_idle_projects(const std::filesystem::path& base);

}  // namespace kilnmoth
