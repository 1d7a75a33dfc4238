// printf-style formatting into a std::string, for the short texts the screens print every frame.
#pragma once

#include <cstdio>
#include <string>

namespace kilnmoth {

// Texts longer than 255 bytes are cut; every screen text is far shorter.
template <typename... Args>
std::string printf_text(const char* fmt, Args... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace kilnmoth
