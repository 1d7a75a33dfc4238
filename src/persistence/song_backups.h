// Rolling backups of a project's song file: before a save replaces "song.kmb" with different bytes,
// the old file is kept as <project>/backups/song-YYYYMMDD-HHMMSS.kmb (UTC), and only the newest
// SONG_BACKUPS_KEPT backups stay. Backups live inside the project folder, so the project list
// does not change. UI thread only (it runs inside the save).
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "persistence/file_io.h"

namespace kilnmoth {

inline constexpr const char* BACKUPS_FOLDER_NAME = "backups";
inline constexpr std::size_t SONG_BACKUPS_KEPT = 20;

// "<stem>YYYYMMDD-HHMMSS<extension>" for the UTC second of `when`; a later attempt n (2, 3, ...)
// for a name that is taken puts "-n" before the extension. Backups and rescue files are named so.
std::string timestamped_file_name(std::string_view stem, std::chrono::system_clock::time_point when,
                                  int attempt, std::string_view extension);

// "song-YYYYMMDD-HHMMSS.kmb" for the UTC second of `when`; a later attempt n (2, 3, ...) for a
// name that is taken gives "song-YYYYMMDD-HHMMSS-n.kmb".
std::string song_backup_file_name(std::chrono::system_clock::time_point when, int attempt = 1);

// Called by the save before it writes new_song to <project_folder>/song.kmb. When an old file is
// there with other bytes, copies it into backups/ under a free name (written whole, like every
// save) and removes the oldest backups beyond SONG_BACKUPS_KEPT; other files in backups/ are never
// touched. nullopt when nothing needed keeping or the old song is safe in backups/.
std::optional<FileError> keep_song_backup(const std::filesystem::path& project_folder,
                                          std::span<const uint8_t> new_song,
                                          std::chrono::system_clock::time_point now);

}  // namespace kilnmoth
