#include "persistence/project_json_metadata.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "project/utf8_text.h"

namespace kilnmoth {

namespace {

// The float's shortest round-trip digits, held as the double they spell, so the JSON writer
// (which prints doubles in their own shortest form) prints exactly those digits.
nlohmann::ordered_json shortest_float(float v) {
    if (!std::isfinite(v)) return nullptr;
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, v);
    if (ec != std::errc{}) return static_cast<double>(v);
    *end = '\0';
    return std::strtod(buf, nullptr);
}

}  // namespace

uint32_t count_active_tracks(const SongGrid& song) {
    uint32_t count = 0;
    for (int t = 0; t < NUM_TRACKS; ++t) {
        for (int r = 0; r < SONG_ROWS; ++r) {
            if (song[r][t].has_value()) {
                ++count;
                break;
            }
        }
    }
    return count;
}

ProjectJsonMetadata make_project_json_metadata(const ProjectData& project, const SampleFilenames& files) {
    ProjectJsonMetadata meta;
    meta.title = project.project_name;
    meta.bpm = project.bpm;
    meta.groove_even = project.project_params[PARAM_GROOVE_EVEN];
    meta.groove_odd = project.project_params[PARAM_GROOVE_ODD];
    meta.active_tracks = count_active_tracks(project.song_chains);
    for (const std::string& f : files)
        if (!f.empty()) meta.sample_files.push_back(f);
    return meta;
}

std::variant<std::string, JsonSerializeError> serialize_project_json(const ProjectJsonMetadata& meta) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    // Text goes out as valid UTF-8, the same way the song file stores it.
    for (const std::string& f : meta.sample_files) files.push_back(lossy_utf8(f));
    nlohmann::ordered_json doc;
    doc["title"] = lossy_utf8(meta.title);
    doc["bpm"] = shortest_float(meta.bpm);
    doc["groove_even"] = meta.groove_even;
    doc["groove_odd"] = meta.groove_odd;
    doc["format_version"] = meta.format_version;
    doc["active_tracks"] = meta.active_tracks;
    doc["sample_files"] = std::move(files);
    try {
        return doc.dump(2);
    } catch (const nlohmann::json::exception& e) {
        return JsonSerializeError{e.what()};
    }
}

}  // namespace kilnmoth
