// The Project screen's offline export: save first, then render the master, the sixteen stems and the
// MIDI file of the saved song into the project's "exports" folder.
#include "state/tracker_model.h"

namespace kilnmoth {

void TrackerModel::run_offline_export() {
    save_project();
    // Waits for the offline renderer (export_offline_bundle with "projects" and 2 blocks); until it
    // is part of the build the export reports that it did not run.
    status_line = "EXPORT ERR: offline export is not part of this build";
}

}  // namespace kilnmoth
