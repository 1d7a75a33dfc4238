// The Project screen's offline export: save first, then render the master, the sixteen stems and the
// MIDI file of the saved song into the project's "exports" folder, on a worker thread against a
// snapshot, so the window keeps drawing and the live engine keeps playing.
#include <memory>

#include "persistence/offline_export.h"
#include "persistence/project_folders.h"
#include "state/model_offline_export.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

constexpr const char* EXPORT_BUSY_TEXT = "EXPORT BUSY: WAIT FOR THE RUNNING EXPORT";

std::string export_started_text(const ExportRequest& request) {
    if (request.whole_song) return "EXPORTING THE WHOLE SONG...";
    return "EXPORTING " + std::to_string(request.blocks) + " BLOCKS...";
}

}  // namespace

void TrackerModel::run_offline_export() {
    start_export(ExportRequest{false, EXPORT_BLOCK_COUNT});
}

void TrackerModel::run_song_export() {
    start_export(ExportRequest{true, EXPORT_BLOCK_COUNT});
}

void TrackerModel::start_export(const ExportRequest& request) {
    if (export_job.running()) {
        status_line = EXPORT_BUSY_TEXT;
        return;
    }
    save_project();
    export_job.start(std::make_unique<ExportSnapshot>(ExportSnapshot{project, sample_bank}),
                     project_export_dir(*this, PROJECTS_BASE_FOLDER), request);
    status_line = export_started_text(request);
}

bool TrackerModel::poll_export() {
    const std::optional<ExportStatus> done = export_job.take_finished();
    if (!done) return export_job.running();
    status_line = done->text;
    if (done->ok) activity_line = done->text;
    return true;
}

void TrackerModel::finish_export() {
    export_job.wait();
    poll_export();
}

void TrackerModel::cancel_export() {
    export_job.cancel_and_wait();
}

void TrackerModel::export_in_foreground(const ExportRequest& request, ExportControl& control) {
    save_project();
    const auto snapshot = std::make_unique<ExportSnapshot>(ExportSnapshot{project, sample_bank});
    const ExportStatus done = export_status_of(
        export_project(*snapshot, project_export_dir(*this, PROJECTS_BASE_FOLDER), request, control));
    status_line = done.text;
    if (done.ok) activity_line = done.text;
}

}  // namespace kilnmoth
