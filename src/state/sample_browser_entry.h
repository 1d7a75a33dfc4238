// One line of the sample browser, and the drum-sample folders the browser opens for each pad.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "project/project_records.h"

namespace kilnmoth {

inline constexpr std::string_view SAMPLE_ROOT_DIR = "samples";
inline constexpr std::string_view DRUM_SAMPLES_SUBDIR = "drums";

struct SampleBrowserEntry {
    std::string name;            // the entry's file name, or ".." for the parent folder
    std::filesystem::path path;  // full path
    bool is_dir = false;
    bool operator==(const SampleBrowserEntry&) const = default;
};

// One category folder inside "samples/drums" per pad number.
inline constexpr std::array<std::string_view, ROWS_PER_BLOCK> DRUM_PAD_CATEGORY_SUBDIRS = {
    "kick", "snare",   "chh",   "ohh",  "clap",   "tom_low", "tom_mid", "tom_high",
    "rim",  "cowbell", "crash", "ride", "shaker", "zap",     "noise",   "glitch"};

constexpr std::string_view drum_pad_category_subdir(uint8_t pad) {
    return DRUM_PAD_CATEGORY_SUBDIRS[pad % ROWS_PER_BLOCK];
}

// The folder the browser's ".." leads to: none when dir is the "samples" root itself (compared
// component by component) or has no parent, in which case going up closes the browser instead.
std::optional<std::filesystem::path> browser_parent_folder(const std::filesystem::path& dir);

}  // namespace kilnmoth
