// The export's files replace the previous export as one set: they are written into a staging folder
// beside "exports" and the folders are swapped by renames, so a crash at any moment leaves either the
// old complete set or the new one, and the next export or start finishes a swap that was cut short.
// Files of the user's own in "exports" (names no export writes, in any format) move into the new set.
// Whoever calls these holds the project folder's lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "platform/durable_file.h"

namespace kilnmoth {

// The steps of a swap, in order.
enum class ExportSwapStep : uint8_t {
    MarkReady,       // the finished staging folder is renamed to its "ready" name
    MoveOldAside,    // "exports" is renamed to its "old" name
    MoveNewIn,       // the ready folder becomes "exports"
    CarryUserFiles,  // the user's own files move from the old set into the new one
    RemoveOld,       // the old set is removed
};

// For tests: returns true to stop the swap dead before a step, as a crash there would.
using ExportSwapStop = std::function<bool(ExportSwapStep)>;

// A new, empty staging folder beside exports_dir (whose parent must exist), named so that no other
// writer holds it. Error: the system's text.
std::variant<std::filesystem::path, FileError> create_export_staging(
    const std::filesystem::path& exports_dir);

// Whether a file name is one of the staging, ready or old folders of an export swap.
bool is_export_swap_folder_name(const std::string& name);

// Swaps the finished staging folder (its files already flushed to disk) in as exports_dir. On a
// failure before the new set is in place the old one is put back.
std::optional<FileError> swap_in_export_set(const std::filesystem::path& staging,
                                            const std::filesystem::path& exports_dir,
                                            const ExportSwapStop& stop = {});

// Completes or undoes what an interrupted export left beside exports_dir: a render that never
// finished is removed, a finished set that was not yet swapped in takes the place of the old one,
// and an old set left aside is removed after its user files moved over. Best effort.
void finish_interrupted_export_swap(const std::filesystem::path& exports_dir);

}  // namespace kilnmoth
