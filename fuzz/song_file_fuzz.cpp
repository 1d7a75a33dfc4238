// Feeds arbitrary bytes to the song file reader. The encoding is canonical, so whatever decodes
// must re-encode to exactly the bytes it was read from (an older file: all but the added drum kits
// and export settings), and must apply to a project without breaking its fixed counts or tempo range.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "persistence/song_file_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kilnmoth;
    const SongDecodeResult result = decode_song_file(std::span<const uint8_t>(data, size));
    const auto* bundle = std::get_if<ProjectBinaryBundle>(&result);
    if (bundle == nullptr) return 0;

    const std::vector<uint8_t> encoded = encode_song_file(*bundle);
    const bool current_layout = std::holds_alternative<ProjectBinaryBundle>(
        decode_project_bundle(std::span<const uint8_t>(data, size)));
    // 64 kits of 16 pads of 7 bytes, after their count
    const size_t added_kits = current_layout ? 0 : 8 + NUM_INSTRUMENTS * ROWS_PER_BLOCK * 7;
    // The export settings' two bytes, absent from a file written before them, come back as default.
    constexpr size_t SETTINGS_BYTES = 2;
    const bool had_settings = current_layout && size >= encoded.size();
    const size_t read_back = encoded.size() - added_kits - (had_settings ? 0 : SETTINGS_BYTES);
    if (read_back > size || !std::equal(encoded.begin(), encoded.begin() + read_back, data)) std::abort();
    if (!had_settings && bundle->export_settings != ExportSettings{}) std::abort();
    const SongDecodeResult again = decode_project_bundle(encoded);
    const auto* second = std::get_if<ProjectBinaryBundle>(&again);
    if (second == nullptr || encode_song_file(*second) != encoded) std::abort();

    ProjectData project;
    apply_project_bundle(*bundle, project);
    if (project.chains.size() != NUM_CHAINS || project.phrases.size() != NUM_PHRASES ||
        project.instruments.size() != NUM_INSTRUMENTS || project.tables.size() != NUM_INSTRUMENTS ||
        project.drum_kits.size() != NUM_INSTRUMENTS || !(project.bpm >= 30.0f && project.bpm <= 255.9f))
        std::abort();
    return 0;
}
