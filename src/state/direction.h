// The four directional actions. Their codes are the same everywhere: 0 Up, 1 Down, 2 Left, 3 Right.
#pragma once

#include <cstdint>
#include <optional>

namespace kilnmoth {

enum class Direction : uint8_t { Up = 0, Down = 1, Left = 2, Right = 3 };

inline constexpr int NUM_DIRECTIONS = 4;

constexpr std::optional<Direction> direction_from_code(int code) {
    if (code < 0 || code >= NUM_DIRECTIONS) return std::nullopt;
    return static_cast<Direction>(code);
}

}  // namespace kilnmoth
