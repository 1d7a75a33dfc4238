// Names of project folders and of the sample files inside them. Project names are free text
// typed by the user; names that reach the file system from outside are checked here.
#pragma once

#include <cstddef>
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

inline constexpr std::string_view WAV_EXTENSION = ".wav";
// Every sample file name the program makes fits every file system it writes to (255 bytes on most,
// less inside an archive or a synced folder), with room to spare.
inline constexpr std::size_t MAX_SAMPLE_FILE_NAME_BYTES = 200;

// sample_file_name for a slot name of any origin, as one safe file name of at most 200 bytes:
// valid UTF-8 whose separators, control characters and the characters Windows reserves
// (:*?"<>|) become "_". A name that had to change this way, or to be shortened, ends in "-" and a
// short hash of the slot name before ".wav", so two different names never share one file. A
// name that is already safe comes back as sample_file_name gives it.
std::string safe_sample_file_name(std::string_view slot_name);

// The number-th choice of a file name when earlier ones are taken by other audio: the name itself
// for 1, then "chord_stab-2.wav", "chord_stab-3.wav", ... (shortened to stay within 200 bytes).
std::string numbered_sample_file_name(std::string_view file_name, unsigned number);

}  // namespace kilnmoth
