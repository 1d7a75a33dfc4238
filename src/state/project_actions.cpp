// The project list and the project folder actions of the Project screen: list, select, load, save,
// new and delete. Every one reports through the model's texts; none returns an error.
#include <algorithm>
#include <string>

#include "persistence/project_folder_names.h"
#include "persistence/project_folders.h"
#include "state/project_claim.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

std::size_t position_of(const std::vector<std::string>& list, const std::string& name) {
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), name) - list.begin());
}

}  // namespace

void TrackerModel::refresh_project_list() {
    std::vector<std::string> names = list_saved_projects(PROJECTS_BASE_FOLDER);
    const std::string& current = project.project_name;
    if (std::find(names.begin(), names.end(), current) == names.end()) {
        names.push_back(current);
        std::sort(names.begin(), names.end());  // byte order: upper case before lower case
    }
    project_list = std::move(names);
    const std::size_t at = position_of(project_list, current);
    if (at < project_list.size())
        project_list_index = at;
    else
        project_list_index = std::min(project_list_index, project_list.empty() ? 0 : project_list.size() - 1);
}

// Refreshing puts the selection back on the current project; the list's own actions keep the entry
// the user had selected, so stepping through the list reaches every project and the delete
// confirmation names the selected one.
void TrackerModel::refresh_project_list_keeping_selection() {
    const std::optional<std::string> selected = project_list_index < project_list.size()
                                                    ? std::optional(project_list[project_list_index])
                                                    : std::nullopt;
    refresh_project_list();
    if (!selected) return;
    const std::size_t at = position_of(project_list, *selected);
    if (at < project_list.size()) project_list_index = at;
}

void TrackerModel::cycle_project_slot(int delta) {
    refresh_project_list_keeping_selection();
    if (project_list.empty()) return;
    const auto n = static_cast<long>(project_list.size());
    const long stepped =
        (static_cast<long>(std::min(project_list_index, project_list.size() - 1)) + delta) % n;
    project_list_index = static_cast<std::size_t>(stepped < 0 ? stepped + n : stepped);
    status_line = "SELECTED PROJECT [" + project_list[project_list_index] + "]";
}

void TrackerModel::load_selected_project() {
    if (project_list.empty()) refresh_project_list();
    if (project_list_index >= project_list.size()) return;
    const std::string& name = project_list[project_list_index];
    // The lock moves to the project about to be loaded; a project another program writes stays closed.
    const std::filesystem::path folder = std::filesystem::path(PROJECTS_BASE_FOLDER) / name;
    const std::optional<std::string> refused = is_plain_folder_name(name)
                                                   ? claim_project_folder(*this, folder)
                                                   : std::string("INVALID PROJECT NAME");
    const PersistResult r = refused ? PersistResult::failure(*refused) : load_project_folder(*this, folder);
    if (!r.ok) {
        status_line = "LOAD ERR: " + r.text;
        return;
    }
    // Rewrites the song in the current layout and points the state file at it; a failure stays on
    // every screen (save_error) while the loaded song is shown.
    (void)save_bundle();
    clear_undo_history();
    project_browser_open = false;
    refresh_project_list();
    status_line = activity_line = r.text;
}

PersistResult TrackerModel::save_bundle() {
    // Only the program holding the project folder's lock writes it; another's hold is a failed save.
    if (std::optional<std::string> refused = claim_project_folder(*this, active_project_folder(*this))) {
        save_error = "SAVE ERR: " + *refused;
        return PersistResult::failure(*refused);
    }
    SampleFilenames stored;
    PersistResult r = save_project_bundle(*this, PROJECTS_BASE_FOLDER, STATE_FILE_PATH, &stored);
    const std::filesystem::path samples_dir =
        std::filesystem::path(PROJECTS_BASE_FOLDER) / project_folder_of(*this) / SAMPLES_FOLDER_NAME;
    for (std::size_t i = 0; i < sample_bank.size(); ++i) {
        SampleSlotData& slot = sample_bank[i];
        if (stored[i].empty() || !slot.used()) continue;
        // A name that other audio held in the project became a numbered one: the slot shows it.
        if (stored[i] != safe_sample_file_name(slot.name)) slot.name = stored[i];
        // From now on the project's own file is where the samples come from (a later save finds it
        // already there without comparing).
        if (r.ok) slot.source_path = samples_dir / stored[i];
    }
    save_error = r.ok ? std::string() : "SAVE ERR: " + r.text;
    return r;
}

bool TrackerModel::save_project_reporting() {
    const PersistResult r = save_bundle();
    if (!r.ok) {
        status_line = save_error;
        return false;
    }
    refresh_project_list();
    status_line = activity_line = r.text;
    return true;
}

void TrackerModel::save_project() {
    save_project_reporting();
}

// The current song is saved before the blank one replaces it. When that save fails the user's work
// would be lost, so nothing else happens and "SAVE ERR: " stays on the status line.
void TrackerModel::create_new_project() {
    if (!save_project_reporting()) return;
    reset_to_blank_project();
}

void TrackerModel::prompt_delete_project() {
    refresh_project_list_keeping_selection();
    delete_target = project_list_index < project_list.size() ? project_list[project_list_index]
                                                             : project_folder_of(*this);
    delete_confirm_choice = 0;  // CANCEL
    delete_confirm_open = true;
}

// The persistence layer refuses any name that could reach outside "projects".
void TrackerModel::confirm_delete_project() {
    delete_confirm_open = false;
    if (delete_target.empty()) return;
    // The list holds folder names: the active project is the one whose folder it saves to, which for a
    // copied folder is not the folder its name would give.
    const bool was_active = delete_target == project_folder_of(*this);
    // A folder another program writes is not pulled away from under it.
    const std::optional<std::string> in_use =
        is_plain_folder_name(delete_target)
            ? release_for_delete(*this, std::filesystem::path(PROJECTS_BASE_FOLDER) / delete_target)
            : std::nullopt;
    const PersistResult r = in_use ? PersistResult::failure(*in_use)
                                   : delete_project_by_name(PROJECTS_BASE_FOLDER, delete_target);
    if (!r.ok) {
        status_line = "DELETE ERR: " + r.text;
        return;
    }
    status_line = r.text;
    refresh_project_list();
    if (was_active)
        reset_to_blank_project();
    else
        project_list_index = std::min(project_list_index, project_list.empty() ? 0 : project_list.size() - 1);
}

}  // namespace kilnmoth
