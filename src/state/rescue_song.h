// The last way out for a song whose project folder cannot take it: when the save made while the
// program closes fails, the song goes to <working folder>/rescue/<name>-YYYYMMDD-HHMMSS.kmb (UTC),
// a new file that never replaces anything. UI thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace kilnmoth {

class TrackerModel;

inline constexpr const char* RESCUE_FOLDER_NAME = "rescue";

// "<project folder name>-YYYYMMDD-HHMMSS.kmb" for the UTC second of `when`; attempt n (2, 3, ...)
// for a name that is taken gives "...-HHMMSS-n.kmb".
std::string rescue_file_name(std::string_view project_folder, std::chrono::system_clock::time_point when,
                             int attempt = 1);

// Writes the model's song (the song file format, its samples named as the project names them) to a
// file created new in rescue_dir (made when missing), taking the next numbered name while one
// exists. The written path, or the error text naming the file.
std::variant<std::filesystem::path, std::string> write_rescue_song(const TrackerModel& model,
                                                                   const std::filesystem::path& rescue_dir,
                                                                   std::chrono::system_clock::time_point now);

}  // namespace kilnmoth
