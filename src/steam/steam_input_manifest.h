// The Steam Input action manifest: Valve KeyValues text describing the "TrackerCore" action set,
// written into the working folder so the Steam client can load it.
#pragma once

#include <string>
#include <string_view>

#include "platform/environment.h"

namespace kilnmoth {

inline constexpr std::string_view STEAM_INPUT_MANIFEST_PATH = "steam_input_manifest.vdf";

// The whole manifest: tab-indented, LF line ends with a final one, 1544 bytes.
std::string steam_input_manifest_text();

// Writes the manifest to STEAM_INPUT_MANIFEST_PATH when nothing can be examined there. An existing
// file is kept whatever it holds, so a user's own edits survive. Returns true when it wrote the file;
// a failed write is not an error for the caller.
bool ensure_steam_input_manifest(Environment& env);

}  // namespace kilnmoth
