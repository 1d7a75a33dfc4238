/*
 * Finds the folder above a browsed one from the path text alone, without reading the disk.
 */
#include "state/sample_browser_entry.h"

namespace kilnmoth {

std::optional<std::filesystem::path> browser_parent_folder(const std::filesystem::path& dir) {
    std::filesystem::path folder = dir.lexically_normal();
    // "samples/drums/" names the same folder as "samples/drums".
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    // "samples/drums/.." has become "samples" by here, so it matches too.
    if (folder == std::filesystem::path(SAMPLE_ROOT_DIR)) return std::nullopt;
    std::filesystem::path parent = folder.parent_path();
    // "kits" has an empty parent; "/" is its own.
    if (parent.empty() || parent == folder) return std::nullopt;
    return parent;
}

}  // namespace kilnmoth
