// Finds the Steam client library next to the executable and builds a FlatSteamApi from it. Only
// the executable's own folder is searched: never the working directory, the loader's search path
// or a path taken from the environment, so no other file can pose as the library.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "platform/environment.h"
#include "steam/steam_api.h"

namespace kilnmoth {

#if defined(_WIN32)
inline constexpr const char* STEAM_API_LIBRARY_NAME = "steam_api64.dll";
#else
inline constexpr const char* STEAM_API_LIBRARY_NAME = "libsteam_api.so";
#endif

using SteamApiLoadResult = std::variant<std::unique_ptr<SteamApi>, std::string>;  // API or error text

// Loads STEAM_API_LIBRARY_NAME from folder, which must be an absolute path. Fails with a text when
// the library cannot be opened or lacks any of the functions the tracker calls.
SteamApiLoadResult load_steam_api_from_folder(const std::string& folder);

// The same from the folder of env.executable_path().
SteamApiLoadResult load_steam_api_beside_executable(const Environment& env);

// A loader for SteamInputManager: the library beside the executable, or nullptr. env must outlive
// the returned loader.
SteamApiLoader make_steam_api_loader(const Environment& env);

}  // namespace kilnmoth
