// Names of project folders and of the sample files inside them. Project names are free text
// typed by the user; names that reach the file system from outside are checked here.
#pragma once

#include <string>
#include <string_view>

namespace kilnmoth {

inline constexpr std::string_view FALLBACK_FOLDER_NAME = "KILNMOTH_PROJECT";

// ASCII letters, digits, "-" and "_" are kept; every other character (one per UTF-8 code point)
// becomes "_"; an empty result becomes "KILNMOTH_PROJECT". The result is always one plain
// path component.
std::string project_folder_name(std::string_view project_name);

// True when the name can only mean a folder directly inside the base folder: not empty, not "."
// or "..", no "/" or "\", no NUL, and no drive or root part on this platform.
bool is_plain_folder_name(std::string_view name);

// White space (Unicode White_Space) removed from both ends.
std::string_view trim_white_space(std::string_view text);

// The file name a sampler slot is saved under: the slot name when it ends in ".wav" (exact
// case), otherwise the slot name followed by ".wav".
std::string sample_file_name(std::string_view slot_name);

// sample_file_name for a slot name of any origin: the name as valid UTF-8, with "/", "\", NUL
// (and, where they would start a drive, ":") turned into "_", so the file stays inside the
// project's "samples" folder. Names made from file listings come back as sample_file_name gives.
std::string safe_sample_file_name(std::string_view slot_name);

}  // namespace kilnmoth
