// The project list and the project folder actions of the Project screen: list, select, load, save,
// new and delete. Every one reports through the model's texts; none returns an error.
#include <algorithm>
#include <string>

#include "persistence/project_folder_names.h"
#include "persistence/project_folders.h"
#include "state/project_actions.h"
#include "state/project_claim.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

std::size_t position_of(const std::vector<std::string>& list, const std::string& name) {
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), name) - list.begin());
}

// Refreshing puts the selection back on the current project; the list's own actions keep the entry
// the user had selected, so stepping through the list reaches every project and the delete
// confirmation names the selected one.
void refresh_project_list_keeping_selection(TrackerModel& m) {
    const std::optional<std::string> selected = m.project_list_index < m.project_list.size()
                                                    ? std::optional(m.project_list[m.project_list_index])
                                                    : std::nullopt;
    refresh_project_list(m);
    if (!selected) return;
    const std::size_t at = position_of(m.project_list, *selected);
    if (at < m.project_list.size()) m.project_list_index = at;
}

}  // namespace

void refresh_project_list(TrackerModel& m) {
    std::vector<std::string> names = list_saved_projects(PROJECTS_BASE_FOLDER);
    const std::string& current = m.project.project_name;
    if (std::find(names.begin(), names.end(), current) == names.end()) {
        names.push_back(current);
        std::sort(names.begin(), names.end());  // byte order: upper case before lower case
    }
    m.project_list = std::move(names);
    const std::size_t at = position_of(m.project_list, current);
    if (at < m.project_list.size())
        m.project_list_index = at;
    else
        m.project_list_index =
            std::min(m.project_list_index, m.project_list.empty() ? 0 : m.project_list.size() - 1);
}

void cycle_project_slot(TrackerModel& m, int delta) {
    refresh_project_list_keeping_selection(m);
    if (m.project_list.empty()) return;
    const auto n = static_cast<long>(m.project_list.size());
    const long stepped =
        (static_cast<long>(std::min(m.project_list_index, m.project_list.size() - 1)) + delta) % n;
    m.project_list_index = static_cast<std::size_t>(stepped < 0 ? stepped + n : stepped);
    m.status_line = "SELECTED PROJECT [" + m.project_list[m.project_list_index] + "]";
}

void load_selected_project(TrackerModel& m) {
    if (m.project_list.empty()) refresh_project_list(m);
    if (m.project_list_index >= m.project_list.size()) return;
    const std::string& name = m.project_list[m.project_list_index];
    // The lock moves to the project about to be loaded; a project another program writes stays closed.
    const std::filesystem::path folder = std::filesystem::path(PROJECTS_BASE_FOLDER) / name;
    const std::optional<std::string> refused =
        is_plain_folder_name(name) ? claim_project_folder(m, folder) : std::string("INVALID PROJECT NAME");
    const PersistResult r = refused ? PersistResult::failure(*refused) : load_project_folder(m, folder);
    if (!r.ok) {
        m.status_line = "LOAD ERR: " + r.text;
        return;
    }
    // Rewrites the song in the current layout and points the state file at it; a failure stays on
    // every screen (save_error) while the loaded song is shown.
    (void)save_bundle(m);
    m.clear_undo_history();
    m.project_browser_open = false;
    refresh_project_list(m);
    m.status_line = m.activity_line = r.text;
}

PersistResult save_bundle(TrackerModel& m) {
    // Only the program holding the project folder's lock writes it; another's hold is a failed save.
    if (std::optional<std::string> refused = claim_project_folder(m, active_project_folder(m))) {
        m.save_error = "SAVE ERR: " + *refused;
        return PersistResult::failure(*refused);
    }
    SampleFilenames stored;
    PersistResult r = save_project_bundle(m, PROJECTS_BASE_FOLDER, STATE_FILE_PATH, &stored);
    const std::filesystem::path samples_dir =
        std::filesystem::path(PROJECTS_BASE_FOLDER) / project_folder_of(m) / SAMPLES_FOLDER_NAME;
    for (std::size_t i = 0; i < m.sample_bank.size(); ++i) {
        SampleSlotData& slot = m.sample_bank[i];
        if (stored[i].empty() || !slot.used()) continue;
        // A name that other audio held in the project became a numbered one: the slot shows it.
        if (stored[i] != safe_sample_file_name(slot.name)) slot.name = stored[i];
        // From now on the project's own file is where the samples come from (a later save finds it
        // already there without comparing).
        if (r.ok) slot.source_path = samples_dir / stored[i];
    }
    m.save_error = r.ok ? std::string() : "SAVE ERR: " + r.text;
    return r;
}

bool save_project_reporting(TrackerModel& m) {
    const PersistResult r = save_bundle(m);
    if (!r.ok) {
        m.status_line = m.save_error;
        return false;
    }
    refresh_project_list(m);
    m.status_line = m.activity_line = r.text;
    return true;
}

void save_project(TrackerModel& m) {
    save_project_reporting(m);
}

// The current song is saved before the blank one replaces it. When that save fails the user's work
// would be lost, so nothing else happens and "SAVE ERR: " stays on the status line.
void create_new_project(TrackerModel& m) {
    if (!save_project_reporting(m)) return;
    reset_to_blank_project(m);
}

void prompt_delete_project(TrackerModel& m) {
    refresh_project_list_keeping_selection(m);
    m.delete_target = m.project_list_index < m.project_list.size() ? m.project_list[m.project_list_index]
                                                                   : project_folder_of(m);
    m.delete_confirm_choice = 0;  // CANCEL
    m.delete_confirm_open = true;
}

// The persistence layer refuses any name that could reach outside "projects".
void confirm_delete_project(TrackerModel& m) {
    m.delete_confirm_open = false;
    if (m.delete_target.empty()) return;
    // The list holds folder names: the active project is the one whose folder it saves to, which for a
    // copied folder is not the folder its name would give.
    const bool was_active = m.delete_target == project_folder_of(m);
    // A folder another program writes is not pulled away from under it.
    const std::optional<std::string> in_use =
        is_plain_folder_name(m.delete_target)
            ? release_for_delete(m, std::filesystem::path(PROJECTS_BASE_FOLDER) / m.delete_target)
            : std::nullopt;
    const PersistResult r = in_use ? PersistResult::failure(*in_use)
                                   : delete_project_by_name(PROJECTS_BASE_FOLDER, m.delete_target);
    if (!r.ok) {
        m.status_line = "DELETE ERR: " + r.text;
        return;
    }
    m.status_line = r.text;
    refresh_project_list(m);
    if (was_active)
        reset_to_blank_project(m);
    else
        m.project_list_index =
            std::min(m.project_list_index, m.project_list.empty() ? 0 : m.project_list.size() - 1);
}

}  // namespace kilnmoth
