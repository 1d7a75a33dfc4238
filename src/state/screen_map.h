// The two-dimensional map of the twelve screens: the single source for SHIFT hops and the map overlay.
#pragma once

#include <array>
#include <optional>

#include "project/screen_id.h"
#include "state/direction.h"

namespace kilnmoth {

// Neighbours of one screen in direction order: up, down, left, right.
using ScreenNeighbors = std::array<std::optional<ScreenId>, NUM_DIRECTIONS>;

namespace screen_map_detail {
using S = ScreenId;
inline constexpr std::nullopt_t none = std::nullopt;

struct Row {
    ScreenId screen;
    ScreenNeighbors next;  // up, down, left, right
};

// Not symmetric: Mixer goes down to TrackFx, while TrackFx goes up to Phrase.
inline constexpr std::array<Row, NUM_SCREENS> SCREEN_MAP = {{
    {S::Mapping, {none, S::Mixer, none, S::Project}},
    {S::Project, {none, S::Song, S::Mapping, S::Theme}},
    {S::Theme, {none, none, S::Project, none}},
    {S::Mixer, {S::Mapping, S::TrackFx, none, S::Song}},
    {S::Song, {S::Project, none, S::Mixer, S::Chain}},
    {S::Chain, {none, none, S::Song, S::Phrase}},
    {S::Phrase, {none, S::TrackFx, S::Chain, S::Instrument}},
    {S::Instrument, {none, S::Modulators, S::Phrase, S::Table}},
    {S::Table, {none, none, S::Instrument, none}},
    {S::TrackFx, {S::Phrase, S::GlobalFx, S::Mixer, S::Modulators}},
    {S::GlobalFx, {S::TrackFx, none, none, none}},
    {S::Modulators, {S::Instrument, none, S::TrackFx, none}},
}};

constexpr bool rows_in_screen_order() {
    for (int i = 0; i < NUM_SCREENS; ++i)
        if (static_cast<int>(SCREEN_MAP[i].screen) != i) return false;
    return true;
}
static_assert(rows_in_screen_order(), "the screen map is indexed by ScreenId");
}  // namespace screen_map_detail

// The neighbours of a screen in the order up, down, left, right; absent where the map ends.
constexpr const ScreenNeighbors& neighbors(ScreenId screen) {
    return screen_map_detail::SCREEN_MAP[static_cast<int>(screen)].next;
}

constexpr std::optional<ScreenId> neighbor(ScreenId screen, Direction d) {
    return neighbors(screen)[static_cast<int>(d)];
}

}  // namespace kilnmoth
