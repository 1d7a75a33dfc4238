// The project files' reads and writes: regular files only, replaced whole, with the size limits of
// the files a user can hand the program.
#pragma once

#include <cstdint>

#include "platform/durable_file.h"

namespace kilnmoth {

inline constexpr uint64_t MAX_SONG_FILE_BYTES = uint64_t{64} << 20;  // far above any real song
inline constexpr uint64_t MAX_STATE_FILE_BYTES = uint64_t{1} << 20;

}  // namespace kilnmoth
