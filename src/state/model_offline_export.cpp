/*
 * Renders a copy of the model's project and samples on the calling thread, into the project's own
 * exports folder, and can turn the result into status text.
 */
#include "state/model_offline_export.h"

#include <memory>

#include "state/project_persistence.h"
#include "state/tracker_model.h"

namespace kilnmoth {

std::filesystem::path project_export_dir(const TrackerModel& model, const std::filesystem::path& base) {
    // While the project keeps the name it was loaded under, this is the folder it came from; after
    // a rename it follows the new name.
    return base / project_folder_of(model) / EXPORTS_FOLDER_NAME;
}

ExportResult export_offline_bundle(const TrackerModel& model, const std::filesystem::path& base, int blocks) {
    auto snapshot = std::make_unique<ExportSnapshot>(ExportSnapshot{model.project, model.sample_bank});
    ExportControl control;
    return export_project(*snapshot, project_export_dir(model, base), ExportRequest{false, blocks}, control);
}

ExportStatus export_blocks_now(const TrackerModel& model, const std::filesystem::path& base, int blocks) {
    return export_status_of(export_offline_bundle(model, base, blocks));
}

}  // namespace kilnmoth
