// The Project screen's offline export: save first, then render the master, the sixteen stems and the
// MIDI file of the saved song into the project's "exports" folder, on a worker thread against a
// snapshot, so the window keeps drawing and the live engine keeps playing.
#include <memory>

#include "persistence/offline_export.h"
#include "persistence/project_folders.h"
#include "state/export_actions.h"
#include "state/model_offline_export.h"
#include "state/project_actions.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

constexpr const char* EXPORT_BUSY_TEXT = "EXPORT BUSY: WAIT FOR THE RUNNING EXPORT";

std::string export_started_text(const ExportRequest& request) {
    if (request.whole_song) return "EXPORTING THE WHOLE SONG...";
    return "EXPORTING " + std::to_string(request.blocks) + " BLOCKS...";
}

}  // namespace

void run_offline_export(TrackerModel& m) {
    start_export(m, ExportRequest{false, EXPORT_BLOCK_COUNT});
}

void run_song_export(TrackerModel& m) {
    start_export(m, ExportRequest{true, EXPORT_BLOCK_COUNT});
}

void start_export(TrackerModel& m, const ExportRequest& request) {
    if (m.export_job.running()) {
        m.status_line = EXPORT_BUSY_TEXT;
        return;
    }
    save_project(m);
    m.export_job.start(std::make_unique<ExportSnapshot>(ExportSnapshot{m.project, m.sample_bank}),
                       project_export_dir(m, PROJECTS_BASE_FOLDER), request);
    m.status_line = export_started_text(request);
}

bool poll_export(TrackerModel& m) {
    const std::optional<ExportStatus> done = m.export_job.take_finished();
    if (!done) return m.export_job.running();
    m.status_line = done->text;
    if (done->ok) m.activity_line = done->text;
    return true;
}

std::optional<int> export_percent(const TrackerModel& m) {
    return m.export_job.percent();
}

void finish_export(TrackerModel& m) {
    m.export_job.wait();
    poll_export(m);
}

void cancel_export(TrackerModel& m) {
    m.export_job.cancel_and_wait();
}

void export_in_foreground(TrackerModel& m, const ExportRequest& request, ExportControl& control) {
    save_project(m);
    const auto snapshot = std::make_unique<ExportSnapshot>(ExportSnapshot{m.project, m.sample_bank});
    const ExportStatus done = export_status_of(
        export_project(*snapshot, project_export_dir(m, PROJECTS_BASE_FOLDER), request, control));
    m.status_line = done.text;
    if (done.ok) m.activity_line = done.text;
}

}  // namespace kilnmoth
