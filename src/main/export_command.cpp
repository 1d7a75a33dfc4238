// The headless export: the same start-up as the window (minus window, audio output, microphone, MIDI
// ports and Steam, none of which an export needs), then the Project screen's export action.
#include "main/export_command.h"

#include <cstdio>

#include "persistence/offline_export.h"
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

}  // namespace

int run_export_command() {
    TrackerModel model = start_up_model();
    model.run_offline_export();  // the Project screen's action: save, then export
    const bool failed = model.status_line.starts_with(EXPORT_ERROR_PREFIX);
    std::fprintf(failed ? stderr : stdout, "%s\n", model.status_line.c_str());
    return failed ? 1 : 0;
}

}  // namespace kilnmoth
