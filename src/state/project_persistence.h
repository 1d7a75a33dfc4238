// Saving and loading the model's project as a folder under the base folder ("projects"), and
// restoring the last project at start-up from the state file ("state.toml"). Every operation
// opens, writes or reads its files and closes them before it returns. UI thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "persistence/boot_state_toml.h"
#include "persistence/persist_result.h"
#include "persistence/project_binary_bundle.h"

namespace kilnmoth {

class TrackerModel;

// The folder name under the base folder where the model's project is saved and exported: the
// folder it was loaded from while it keeps the name it was loaded with, else the name rule's folder.
std::string project_folder_of(const TrackerModel& model);

// Samples into <folder>/samples, then "song.kmb", "project.json" and the state file, each
// replaced whole (a failed write leaves the previous file). The first failing step ends the save;
// a sample that could not be stored ends it as a failure too ("SAMPLE COPY ERR: "), but after the
// song and the state file are written. stored_names, when given, receives the file name recorded
// for each slot (a slot whose name was taken by other audio gets a numbered one).
// "SAVED BUNDLE: {folder}/ (song.kmb {n}B + project.json + samples/ + state.toml)".
PersistResult save_project_bundle(const TrackerModel& model, const std::filesystem::path& base,
                                  const std::filesystem::path& state_path,
                                  SampleFilenames* stored_names = nullptr);

// Loads <folder>/song.kmb into the model with the load acceptance rules, reloads the samples it
// names and queues a full engine sync; writes nothing. A project whose name leads to another
// folder takes the folder's name, so that saving it goes back to where it came from.
// "LOADED PROJECT [{name}] FROM {song path}"; on failure the model is unchanged.
PersistResult load_project_folder(TrackerModel& model, const std::filesystem::path& folder);

// load_project_folder of base/<folder_name>, then a save right away (result discarded).
PersistResult load_project_by_name(TrackerModel& model, const std::filesystem::path& base,
                                   const std::filesystem::path& state_path, std::string_view folder_name);

// Everything a start-up restore needs, read and decoded; applying it cannot fail.
struct RestorePlan {
    BootStateToml state;
    ProjectBinaryBundle song;  // the song file of state.last_project_dir
};

// The reading half of the restore: the state file and the song it names. Writes nothing.
// Failures: "READ STATE.TOML ERR: ", "PARSE STATE.TOML ERR: ", "READ SONG.KMB ERR: " or the
// song file's decode error.
std::variant<RestorePlan, PersistResult> read_restore_plan(const std::filesystem::path& state_path);

// The applying half: the project with its samples (named after its folder, as a load does), the
// screen, selection and cursors (clamped), a full engine sync. Does not save.
// Returns "RESTORED {name} FROM {song path} (SCREEN: {label})".
std::string apply_restore_plan(const RestorePlan& plan, TrackerModel& model);

// Both halves; on failure the model is unchanged.
PersistResult load_project_from_state_toml(TrackerModel& model, const std::filesystem::path& state_path);

}  // namespace kilnmoth
