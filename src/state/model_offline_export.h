// The offline export of the model's own project: its folder under the base folder, and the export of
// a snapshot of its project and samples on the calling thread.
#pragma once

#include <filesystem>

#include "persistence/offline_export.h"

namespace kilnmoth {

class TrackerModel;

// base / the model's project folder / "exports".
std::filesystem::path project_export_dir(const TrackerModel& model, const std::filesystem::path& base);

// The same for a model's project and samples, `blocks` blocks, on the calling thread.
ExportResult export_offline_bundle(const TrackerModel& model, const std::filesystem::path& base, int blocks);

// The export action's rendering half (the caller saves first): export_offline_bundle under `base`
// with `blocks`, turned into the text for status_line (and, on success, activity_line).
ExportStatus export_blocks_now(const TrackerModel& model, const std::filesystem::path& base = "projects",
                               int blocks = EXPORT_BLOCK_COUNT);

}  // namespace kilnmoth
