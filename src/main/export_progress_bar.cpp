/*
 * Formats frame counts as a status line that starts with a carriage return and has no line break,
 * so each print overwrites the one before.
 */
#include "main/export_progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace kilnmoth {

namespace {
constexpr uint64_t BAR_CELLS = 30;
constexpr uint64_t FRAMES_PER_TENTH = 4800;  // 0.1 s at 48 kHz
}  // namespace

std::string export_progress_bar_line(uint64_t frames_done, uint64_t frames_expected) {
    const uint64_t percent =
        frames_expected == 0 ? 0 : std::min<uint64_t>(frames_done * 100 / frames_expected, 99);
    const uint64_t filled = percent * BAR_CELLS / 100;
    const std::string bar = std::string(filled, '#') + std::string(BAR_CELLS - filled, '-');
    // For 590400 frames this is 123, split below into 0 minutes, 12 seconds and 3 tenths:
    // "0:12.3".
    const uint64_t tenths = frames_done / FRAMES_PER_TENTH;
    char line[96];
    std::snprintf(line, sizeof line, "\rEXPORT [%s] %3u%%  %u:%02u.%u", bar.c_str(),
                  static_cast<unsigned>(percent), static_cast<unsigned>(tenths / 600),
                  static_cast<unsigned>(tenths / 10 % 60), static_cast<unsigned>(tenths % 10));
    return line;
}

}  // namespace kilnmoth
