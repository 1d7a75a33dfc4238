// The headless export: the same start-up as the window (minus window, audio output, microphone, MIDI
// ports and Steam, none of which an export needs), then the Project screen's export action.
#include "main/export_command.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "persistence/offline_export.h"
#include "persistence/project_folders.h"
#include "persistence/project_persistence.h"
#include "sampler/default_wav_bank.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

// Start-up hook: the built-in bank, then the last project from "state.toml", or a first save of
// the fresh project. Becomes TrackerModel::load_or_default with an empty platform (no audio host,
// no environment: nothing is opened) once the model's start-up lands.
TrackerModel start_up_model() {
    TrackerModel m;
    m.sample_bank = ensure_default_wav_bank(SAMPLE_BANK_FOLDER);
    std::error_code ec;
    if (std::filesystem::exists(STATE_FILE_PATH, ec)) {
        const PersistResult r = load_project_from_state_toml(m, STATE_FILE_PATH);
        m.status_line = r.ok ? r.text : "RESTORE FALLBACK (" + r.text + ")";
    } else {
        const PersistResult saved = save_project_bundle(m, PROJECTS_BASE_FOLDER, STATE_FILE_PATH);
        if (!saved.ok) m.status_line = "SAVE ERR: " + saved.text;
    }
    return m;
}

// Export-action hook: save, then export. Becomes the model's run_offline_export once it lands.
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
