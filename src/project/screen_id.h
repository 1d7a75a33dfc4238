// The twelve editor screens, their labels and their text form in the state file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kilnmoth {

// The values index SCREEN_LABELS, SCREEN_VARIANT_NAMES and the ScreenCursors array, so they run
// from 0 without gaps, in the order of both tables below.
enum class ScreenId : uint8_t {
    Mapping = 0,
    Project,
    Theme,
    Mixer,
    Song,
    Chain,
    Phrase,
    Instrument,
    Table,
    TrackFx,
    GlobalFx,
    Modulators,
};

// Kept by hand: a screen added to the enum without raising this would index past the end of those
// arrays.
inline constexpr int NUM_SCREENS = 12;

inline constexpr std::array<std::string_view, NUM_SCREENS> SCREEN_LABELS = {
    "MAPPING", "PROJECT", "THEME", "MIXER",    "SONG",      "CHAIN",
    "PHRASE",  "INST",    "TABLE", "TRACK FX", "GLOBAL FX", "MODULATORS"};
inline constexpr std::array<std::string_view, NUM_SCREENS> SCREEN_VARIANT_NAMES = {
    "Mapping", "Project",    "Theme", "Mixer",   "Song",     "Chain",
    "Phrase",  "Instrument", "Table", "TrackFx", "GlobalFx", "Modulators"};

constexpr std::string_view screen_label(ScreenId s) {
    return SCREEN_LABELS[static_cast<int>(s)];
}
constexpr std::string_view screen_variant_name(ScreenId s) {
    return SCREEN_VARIANT_NAMES[static_cast<int>(s)];
}

// Exact, case-sensitive match whose index becomes the screen: "TrackFx" is found at 9, while the
// label "TRACK FX" gives nullopt.
constexpr std::optional<ScreenId> screen_from_variant_name(std::string_view name) {
    for (int i = 0; i < NUM_SCREENS; ++i)
        if (SCREEN_VARIANT_NAMES[i] == name) return static_cast<ScreenId>(i);
    return std::nullopt;
}

}  // namespace kilnmoth
