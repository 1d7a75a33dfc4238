/*
 * Takes the lock on the current directory and, only once it is held, clears temporary files left
 * by earlier runs. A lock held by another program returns a message before anything is removed;
 * any other refusal is logged and yields an empty optional, also without cleanup.
 */
#include "main/working_folder_lock.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "persistence/project_folder_claim.h"
#include "persistence/project_folders.h"
#include "platform/durable_file.h"
#include "sampler/default_wav_bank.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

// The sample bank's folders and every folder below them (microphone takes, the drum categories).
void remove_leftovers_under(const fs::path& root) {
    remove_leftover_temp_files(root);
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec);
    // A root that is missing or unreadable simply ends the walk.
    if (ec) return;
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return;
        std::error_code entry_ec;
        // is_directory() follows links, so the symlink test keeps the cleanup from reaching
        // folders outside the tree.
        if (it->is_directory(entry_ec) && !it->is_symlink(entry_ec)) remove_leftover_temp_files(it->path());
    }
}

std::string folder_text(const fs::path& folder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec).lexically_normal();
    if (ec) return folder.string();
    // Normalising "/a/b/." gives "/a/b/", whose empty file name is dropped to leave "/a/b"; a bare
    // root stays as it is.
    if (!absolute.has_filename() && absolute != absolute.root_path()) absolute = absolute.parent_path();
    return absolute.string();
}

}  // namespace

std::variant<std::optional<FolderLock>, std::string> lock_working_folder(std::chrono::milliseconds wait) {
    const fs::path here(".");
    auto acquired = FolderLock::acquire(here, wait);
    if (auto* refused = std::get_if<FolderLockRefusal>(&acquired)) {
        if (refused->held_elsewhere) return ALREADY_OPEN_PREFIX + folder_text(here);
        std::fprintf(stderr, "kilnmoth: %s is not locked (%s)\n", folder_text(here).c_str(),
                     refused->description.c_str());
        return std::optional<FolderLock>();
    }
    remove_leftover_temp_files(here);
    remove_leftovers_under(SAMPLE_BANK_FOLDER);
    remove_leftovers_of_idle_projects(PROJECTS_BASE_FOLDER);
    return std::optional<FolderLock>(std::move(std::get<FolderLock>(acquired)));
}

}  // namespace kilnmoth
