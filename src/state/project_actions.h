// The Project screen's project folder actions (base folder "projects", state file "state.toml"):
// list, select, load, save, new, delete and the two resets. Each one reports through the model's
// texts (status_line, activity_line, save_error); none returns an error except save_bundle.
// UI thread only.
#pragma once

#include "persistence/persist_result.h"

namespace kilnmoth {

class TrackerModel;

void refresh_project_list(TrackerModel& m);           // saved project names plus the current one
void cycle_project_slot(TrackerModel& m, int delta);  // select the next (+1) or previous (-1), wrapping
void load_selected_project(TrackerModel& m);
void save_project(TrackerModel& m);  // errors go to status_line as "SAVE ERR: "
// Every save of the project goes through here (save, load, new, reset, export, start-up, closing):
// the bundle under "projects" with "state.toml". A failure sets save_error, and only a later save
// that works clears it. The slots take the file names the save gave their samples.
PersistResult save_bundle(TrackerModel& m);
void create_new_project(TrackerModel& m);      // save, and only when that worked, a blank project
void prompt_delete_project(TrackerModel& m);   // open the confirmation for the selected project
void confirm_delete_project(TrackerModel& m);  // delete it; the active one is replaced by a blank project

// Back to the demo under the same name, then save; a song the reset would change is saved first, so
// the demo's save keeps it in the project's backups and never silently replaces it on disk.
void reset_default_project(TrackerModel& m);
void reset_to_blank_project(TrackerModel& m);  // an empty song under the next free SONG_nn name, then save

// Saves and reports like save_project; true when the save worked.
bool save_project_reporting(TrackerModel& m);

}  // namespace kilnmoth
