// Saving and loading the model's project as a folder under the base folder ("projects"), and
// restoring the last project at start-up from the state file ("state.toml"). Every operation
// opens, writes or reads its files and closes them before it returns. UI thread only.
#pragma once

#include <filesystem>
#include <string_view>

#include "persistence/persist_result.h"

namespace kilnmoth {

class TrackerModel;

// Samples into <folder>/samples, then "song.kmb", "project.json" and the state file, each
// replaced whole (a failed write leaves the previous file). The first failing step ends the save.
// "SAVED BUNDLE: {folder}/ (song.kmb {n}B + project.json + samples/ + state.toml)".
PersistResult save_project_bundle(const TrackerModel& model, const std::filesystem::path& base,
                                  const std::filesystem::path& state_path);

// Loads base/<folder_name>/song.kmb into the model with the load acceptance rules, reloads the
// samples it names, queues a full engine sync and saves right away (result discarded).
// "LOADED PROJECT [{name}] FROM {song path}"; on failure the model is unchanged.
PersistResult load_project_by_name(TrackerModel& model, const std::filesystem::path& base,
                                   const std::filesystem::path& state_path, std::string_view folder_name);

// Start-up: reads the state file, loads the project it names with its samples, puts back the
// screen, selection and cursors (clamped), queues a full engine sync. Does not save.
// "RESTORED {name} FROM {song path} (SCREEN: {label})"; on failure the model is unchanged.
PersistResult load_project_from_state_toml(TrackerModel& model, const std::filesystem::path& state_path);

}  // namespace kilnmoth
