/*
 * Keeps at most one project folder locked for writing and clears what killed runs left behind. A
 * claim takes the new lock first, then lets the old one go, then cleans the folder. The sweep over
 * a base folder cleans each idle project under a short-lived lock of its own.
 */
#include "persistence/project_folder_claim.h"

#include <system_error>
#include <variant>

#include "persistence/export_set_swap.h"
#include "persistence/offline_export.h"
#include "persistence/project_folders.h"
#include "persistence/song_backups.h"
#include "platform/durable_file.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

bool same_folder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // Fails when the paths cannot be looked up, for example when neither exists; the text is
    // compared instead, so "a/./b" still matches "a/b".
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
    return a.lexically_normal() == b.lexically_normal();
}

}  // namespace

std::optional<std::string> ProjectFolderClaim::claim(const fs::path& folder) {
    if (lock_ && same_folder(lock_->folder(), folder)) return std::nullopt;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return std::nullopt;  // the write that follows says why the folder cannot be made
    auto acquired = FolderLock::acquire(folder, wait_);
    if (auto* refused = std::get_if<FolderLockRefusal>(&acquired)) {
        if (refused->held_elsewhere) return PROJECT_IN_USE_PREFIX + folder.string();
        // No error does not mean the lock is held: the earlier folder's lock stays in place here,
        // and holds() tells which one it is.
        return std::nullopt;
    }
    lock_ = std::move(std::get<FolderLock>(acquired));
    remove_project_leftovers(folder);
    return std::nullopt;
}

void ProjectFolderClaim::release_if(const fs::path& folder) {
    if (holds(folder)) lock_.reset();
}

bool ProjectFolderClaim::holds(const fs::path& folder) const {
    return lock_ && same_folder(lock_->folder(), folder);
}

void remove_project_leftovers(const fs::path& project_folder) {
    remove_leftover_temp_files(project_folder);
    remove_leftover_temp_files(project_folder / SAMPLES_FOLDER_NAME);
    remove_leftover_temp_files(project_folder / BACKUPS_FOLDER_NAME);
    finish_interrupted_export_swap(project_folder / EXPORTS_FOLDER_NAME);
    remove_leftover_temp_files(project_folder / EXPORTS_FOLDER_NAME);
}

void remove_leftovers_of_idle_projects(const fs::path& base) {
    std::error_code ec;
    fs::directory_iterator it(base, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        // Kept apart from ec so that one unreadable entry is skipped without ending the walk.
        std::error_code entry_ec;
        if (!it->is_directory(entry_ec) || it->is_symlink(entry_ec)) continue;
        // No lock file: no program has written there since the lock came in, and none is made for it.
        if (!fs::exists(it->path() / FOLDER_LOCK_FILE_NAME, entry_ec)) {
            remove_project_leftovers(it->path());
            continue;
        }
        // The lock lives in this variable, so it is released at the end of each pass; a refused
        // folder is left as it is.
        auto acquired = FolderLock::acquire(it->path());
        if (std::holds_alternative<FolderLock>(acquired)) remove_project_leftovers(it->path());
    }
}

}  // namespace kilnmoth
