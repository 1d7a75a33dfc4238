// The Project screen's offline export: save first, then render the master, the sixteen stems and the
// MIDI file of the saved song into the project's "exports" folder. The UI waits for it.
#include "persistence/offline_export.h"
#include "persistence/project_folders.h"
#include "state/tracker_model.h"

namespace kilnmoth {

void TrackerModel::run_offline_export() {
    save_project();
    const ExportStatus done = kilnmoth::run_offline_export(*this, PROJECTS_BASE_FOLDER, EXPORT_BLOCK_COUNT);
    status_line = done.text;
    if (done.ok) activity_line = done.text;
}

}  // namespace kilnmoth
