// Reading "song.kmb" from disk as a load does, with the status texts of each failure.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "persistence/project_binary_bundle.h"

namespace kilnmoth {

inline constexpr const char* READ_SONG_ERR_PREFIX = "READ SONG.KMB ERR: ";
inline constexpr const char* SONG_DESER_ERR_PREFIX = "KMB DESER ERR: ";

struct SongReadError {
    std::string text;  // "READ SONG.KMB ERR: ..." or "KMB DESER ERR: ..." (the older layout's error)
};

// The whole file, decoded in the current layout or else the older one.
std::variant<ProjectBinaryBundle, SongReadError> read_song_file(const std::filesystem::path& song_path);

}  // namespace kilnmoth
