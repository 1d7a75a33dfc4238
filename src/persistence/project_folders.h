// The "projects" base folder: one sub-folder per project, each with "song.kmb".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/persist_result.h"

namespace kilnmoth {

inline constexpr const char* PROJECTS_BASE_FOLDER = "projects";
inline constexpr const char* STATE_FILE_PATH = "state.toml";
inline constexpr const char* SONG_FILE_NAME = "song.kmb";
inline constexpr const char* PROJECT_JSON_FILE_NAME = "project.json";
inline constexpr const char* SAMPLES_FOLDER_NAME = "samples";

// Folder names under base that hold a "song.kmb" and are valid UTF-8, sorted byte-wise
// (upper case before lower case). An unreadable base folder gives an empty list.
std::vector<std::string> list_saved_projects(const std::filesystem::path& base);

// Removes base/<name> with everything in it, the name taken byte for byte as the list shows it
// (spaces and case included). Refuses names that could reach outside the base folder or are only
// blanks ("INVALID PROJECT NAME"); "PROJECT NOT FOUND: {}" when no entry has exactly that name.
PersistResult delete_project_by_name(const std::filesystem::path& base, std::string_view name);

}  // namespace kilnmoth
