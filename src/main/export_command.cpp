// The headless export: the same start-up as the window (minus window, audio output, microphone, MIDI
// ports and Steam, none of which an export needs), then the Project screen's export action.
#include "main/export_command.h"

#include <cstdio>

#include "persistence/offline_export.h"
#include "persistence/project_folders.h"
#include "state/model_services.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

// The window's start-up with an empty platform: the built-in bank, the demo, then the last project
// from "state.toml" or a first save. No audio host, MIDI port library or environment is given, so no
// microphone, MIDI port or Steam connection is opened.
TrackerModel start_up_model() {
    return TrackerModel::load_or_default(ModelPlatform{});
}

// The Project screen's export action: save, then export. A failed save is reported but does not stop
// the export, as on screen. (Once the model's run_offline_export calls the offline export, this can
// become that call followed by a look at status_line.)
ExportStatus save_then_export(TrackerModel& m) {
    m.save_project();
    if (m.status_line.starts_with("SAVE ERR: ")) std::fprintf(stderr, "%s\n", m.status_line.c_str());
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
