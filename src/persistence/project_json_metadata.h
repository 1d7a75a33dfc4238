// "project.json": a description of the project for people and other tools. Written by every
// save, never read back.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "persistence/project_binary_bundle.h"

namespace kilnmoth {

struct ProjectJsonMetadata {
    std::string title;  // the project name as typed
    float bpm = DEFAULT_BPM;
    uint8_t groove_even = 0;
    uint8_t groove_odd = 0;
    uint32_t format_version = 1;
    uint32_t active_tracks = 0;             // tracks with a chain in at least one song row
    std::vector<std::string> sample_files;  // non-empty slot file names in slot order
};

struct JsonSerializeError {
    std::string description;
};

// Tracks (0..16) that name a chain in at least one of the 32 song rows.
uint32_t count_active_tracks(const SongGrid& song);

ProjectJsonMetadata make_project_json_metadata(const ProjectData& project, const SampleFilenames& files);

// Two-space pretty JSON, keys in declaration order, no trailing newline. The tempo is written
// in the shortest decimal form that reads back to the same 32-bit float; a non-finite one as
// null.
std::variant<std::string, JsonSerializeError> serialize_project_json(const ProjectJsonMetadata& meta);

}  // namespace kilnmoth
