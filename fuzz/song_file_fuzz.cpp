// Feeds arbitrary bytes to the song file reader. The encoding is canonical, so whatever decodes
// must re-encode to exactly the bytes it was read from (an older file: all but the added drum kits,
// clock source and export settings), and must apply to a project without breaking its fixed counts or tempo
// range.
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
    // The optional tail: the clock source's byte, then the export settings' two. A file written before
    // them ends earlier and reads them as defaults (a lone byte after the clock source is ignored).
    constexpr size_t CLOCK_BYTES = 1;
    constexpr size_t SETTINGS_BYTES = 2;
    constexpr size_t TAIL_BYTES = CLOCK_BYTES + SETTINGS_BYTES;
    size_t tail_missing = TAIL_BYTES;
    if (current_layout) {
        const size_t tail_present = size - (encoded.size() - TAIL_BYTES);
        tail_missing = tail_present == 0 ? TAIL_BYTES : tail_present < TAIL_BYTES ? SETTINGS_BYTES : 0;
    }
    const size_t read_back = encoded.size() - added_kits - tail_missing;
    if (read_back > size || !std::equal(encoded.begin(), encoded.begin() + read_back, data)) std::abort();
    if (tail_missing >= SETTINGS_BYTES && bundle->export_settings != ExportSettings{}) std::abort();
    if (tail_missing == TAIL_BYTES && bundle->clock_source != 0) std::abort();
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
