// UTF-8 checks for text that crosses the disk: names in the song file, folder names, paths.
#pragma once

#include <string>
#include <string_view>

namespace kilnmoth {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// The text with every invalid sequence replaced by U+FFFD; valid text comes back unchanged.
std::string lossy_utf8(std::string_view bytes);

}  // namespace kilnmoth
