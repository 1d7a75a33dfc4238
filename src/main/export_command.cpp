// The headless export: the same start-up as the window (minus window, audio output, microphone, MIDI
// ports and Steam, none of which an export needs), then the Project screen's export action; or one
// project folder exported as it is on disk.
#include "main/export_command.h"

#include <cstdio>
#include <string>

#include "persistence/offline_export.h"
#include "persistence/project_persistence.h"
#include "state/model_services.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

int report(bool ok, const std::string& text) {
    std::fprintf(ok ? stdout : stderr, "%s\n", text.c_str());
    return ok ? 0 : 1;
}

// No audio host, MIDI port library or environment is given, so no microphone, MIDI port or Steam
// connection is opened (and no Steam Input manifest written).
int export_working_directory() {
    auto started = TrackerModel::load_or_refuse(ModelPlatform{});
    if (const auto* refused = std::get_if<std::string>(&started)) return report(false, *refused);
    TrackerModel& model = std::get<TrackerModel>(started);
    model.run_offline_export();  // the Project screen's action: save, then export
    return report(!model.status_line.starts_with(EXPORT_ERROR_PREFIX), model.status_line);
}

int export_folder(const std::filesystem::path& folder) {
    TrackerModel model;  // empty sample slots: the folder's own samples are all it plays
    const PersistResult loaded = load_project_folder(model, folder);
    if (!loaded.ok) return report(false, "LOAD ERR: " + loaded.text);
    const ExportStatus done =
        run_offline_export_into(model, folder / EXPORTS_FOLDER_NAME, EXPORT_BLOCK_COUNT);
    return report(done.ok, done.text);
}

}  // namespace

int run_export_command(const ExportOptions& options) {
    return options.project_folder ? export_folder(*options.project_folder) : export_working_directory();
}

}  // namespace kilnmoth
