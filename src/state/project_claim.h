// The model's hold on the project folder it writes: every save, load and start-up takes the lock of
// the folder first (when the shell asked for locks), so that no other program writes it meanwhile.
// UI thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "persistence/persist_result.h"

namespace kilnmoth {

class TrackerModel;

// "projects"/<the model's project folder>.
std::filesystem::path active_project_folder(const TrackerModel& model);

// Takes the lock of `folder`, moving the model's lock there. nullopt when it is held now (or the
// model takes no locks); else "PROJECT IN USE: <folder>".
std::optional<std::string> claim_project_folder(TrackerModel& model, const std::filesystem::path& folder);

// The save of the Project screen: the active project's folder claimed, then saved with "projects"
// and "state.toml". The claim's refusal is a failed save.
PersistResult save_claimed_project(TrackerModel& model);

// A folder about to be deleted: the model's own lock on it is given up. "PROJECT IN USE: <folder>"
// when another program holds it.
std::optional<std::string> release_for_delete(TrackerModel& model, const std::filesystem::path& folder);

}  // namespace kilnmoth
