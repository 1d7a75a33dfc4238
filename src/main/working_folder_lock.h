// One program per working folder: the window and the headless export hold the working folder's
// lock for as long as they run, and a second program there refuses before it writes anything.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "platform/folder_lock.h"

namespace kilnmoth {

inline constexpr const char* ALREADY_OPEN_PREFIX = "KILNMOTH IS ALREADY OPEN IN ";

// The working folder's lock, waiting up to `wait` for another program to finish; then, holding it,
// the temporary files and unfinished export folders that killed runs left are removed (in the
// working folder, the sample bank and every project no program holds). No lock at all (nullopt)
// when the folder cannot take a lock file: nothing can be written there either. Refused:
// "KILNMOTH IS ALREADY OPEN IN <absolute folder>".
std::variant<std::optional<FolderLock>, std::string> lock_working_folder(std::chrono::milliseconds wait);

}  // namespace kilnmoth
