/*
 * Guards project folders with the lock held through project_write_lock: saving claims the folder
 * first, deleting releases it. A returned text is a refusal and nullopt means go ahead. A null
 * claim means the model takes no locks, so both paths then go ahead without checking for other
 * programs.
 */
#include "state/project_claim.h"

#include "persistence/project_folder_claim.h"
#include "persistence/project_folders.h"
#include "platform/folder_lock.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"

namespace kilnmoth {

std::filesystem::path active_project_folder(const TrackerModel& model) {
    return std::filesystem::path(PROJECTS_BASE_FOLDER) / project_folder_of(model);
}

std::optional<std::string> claim_project_folder(TrackerModel& model, const std::filesystem::path& folder) {
    ProjectFolderClaim* claim = model.project_write_lock.claim();
    if (claim == nullptr) return std::nullopt;
    return claim->claim(folder);
}

PersistResult save_claimed_project(TrackerModel& model) {
    if (auto refused = claim_project_folder(model, active_project_folder(model)))
        return PersistResult::failure(*refused);
    return save_project_bundle(model, PROJECTS_BASE_FOLDER, STATE_FILE_PATH);
}

std::optional<std::string> release_for_delete(TrackerModel& model, const std::filesystem::path& folder) {
    ProjectFolderClaim* claim = model.project_write_lock.claim();
    if (claim == nullptr) return std::nullopt;
    // The model's own hold goes before the check, so it is gone even when the folder turns out to
    // be in use.
    claim->release_if(folder);
    if (folder_lock_held_elsewhere(folder)) return PROJECT_IN_USE_PREFIX + folder.string();
    return std::nullopt;
}

}  // namespace kilnmoth
