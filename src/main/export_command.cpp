// The headless export: the same start-up as the window (minus window, audio output, microphone, MIDI
// ports and Steam, none of which an export needs), then the Project screen's export action.
#include "main/export_command.h"

#include <cstdio>
#include <string>

#include "persistence/offline_export.h"
#include "persistence/project_folders.h"
#include "persistence/project_persistence.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

// Start-up exactly as the window's, with an empty platform: the built-in bank, the demo, then the
// last project from "state.toml" or a first save. No audio device, MIDI port or Steam is opened.
TrackerModel start_up_model() {
    return TrackerModel::load_or_default({});
}

// The export action as TrackerModel::run_offline_export runs it (save, then export), keeping the
// success flag for the exit code.
ExportStatus save_then_export(TrackerModel& m) {
    const PersistResult saved = save_project_bundle(m, PROJECTS_BASE_FOLDER, STATE_FILE_PATH);
    if (!saved.ok) std::fprintf(stderr, "SAVE ERR: %s\n", saved.text.c_str());
    return run_offline_export(m, PROJECTS_BASE_FOLDER, EXPORT_BLOCK_COUNT);
}

}  // namespace

int run_export_command() {
    TrackerModel model = start_up_model();
    const ExportStatus status = save_then_export(model);
    std::fprintf(status.ok ? stdout : stderr, "%s\n", status.text.c_str());
    return status.ok ? 0 : 1;
}

}  // namespace kilnmoth
