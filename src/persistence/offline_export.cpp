#include "persistence/offline_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "persistence/file_io.h"
#include "persistence/offline_render.h"
#include "persistence/project_persistence.h"
#include "persistence/song_midi_export.h"
#include "sampler/wav_io.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

constexpr float MIN_EXPORT_BPM = 30.0f;
constexpr float TICKS_PER_QUARTER = 24.0f;
constexpr float FRAMES_PER_MINUTE = 2880000.0f;  // 60 s at 48 kHz

int limited_blocks(int blocks) {
    return std::clamp(blocks, 1, EXPORT_MAX_BLOCKS);  // 0 (or less) counts as one block
}

std::string file_name_or(const std::filesystem::path& p, const char* fallback) {
    const std::string name = p.filename().string();
    return name.empty() ? fallback : name;
}

ExportReport report_for(const std::filesystem::path& export_dir, uint64_t frames) {
    ExportReport r;
    r.export_dir = export_dir;
    r.master_wav = export_dir / MASTER_WAV_FILE_NAME;
    for (int t = 0; t < NUM_TRACKS; ++t) r.stem_wavs[static_cast<size_t>(t)] = export_dir / stem_file_name(t);
    r.midi_file = export_dir / MIDI_FILE_NAME;
    r.frames = frames;
    r.seconds = static_cast<float>(frames) / static_cast<float>(EXPORT_SAMPLE_RATE);
    return r;
}

}  // namespace

uint64_t export_frame_count(float bpm, uint8_t groove_even, uint8_t groove_odd, int blocks) {
    const float average_ticks = (static_cast<float>(std::max<uint8_t>(groove_even, 1)) +
                                 static_cast<float>(std::max<uint8_t>(groove_odd, 1))) *
                                0.5f;
    const float tempo = bpm > MIN_EXPORT_BPM ? bpm : MIN_EXPORT_BPM;  // also a tempo that is not a number
    const float frames_per_tick = FRAMES_PER_MINUTE / (tempo * TICKS_PER_QUARTER);
    const float frames = std::round(static_cast<float>(blocks) * static_cast<float>(ROWS_PER_BLOCK) *
                                    average_ticks * frames_per_tick);
    return frames > 0.0f ? static_cast<uint64_t>(frames) : 0;
}

std::string stem_file_name(int track) {
    char name[64];
    std::snprintf(name, sizeof name, "%02d_Track%02d.wav", track + 1, track + 1);
    return name;
}

std::string export_status_text(const ExportReport& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(r.seconds));
    return "EXPORTED " + std::string(seconds) + "s (" + std::to_string(r.frames) +
           "f): " + file_name_or(r.master_wav, MASTER_WAV_FILE_NAME) + " + " +
           std::to_string(r.stem_wavs.size()) + " STEMS + " + file_name_or(r.midi_file, MIDI_FILE_NAME) +
           " -> " + r.export_dir.string();
}

ExportResult export_offline_bundle(const TrackerModel& model, const std::filesystem::path& base, int blocks) {
    return export_offline_bundle_into(model, base / project_folder_of(model) / EXPORTS_FOLDER_NAME, blocks);
}

ExportResult export_offline_bundle_into(const TrackerModel& model, const std::filesystem::path& export_dir,
                                        int blocks) {
    const int b = limited_blocks(blocks);
    const ProjectData& project = model.project;

    std::error_code ec;
    std::filesystem::create_directories(export_dir, ec);
    if (ec) return "MKDIR EXPORT ERR: " + ec.message();

    const uint64_t frames = export_frame_count(project.bpm, project.project_params[PARAM_GROOVE_EVEN],
                                               project.project_params[PARAM_GROOVE_ODD], b);
    auto rendered = render_offline_mix(model, frames);
    if (auto* error = std::get_if<std::string>(&rendered)) return "RENDER ERR: " + *error;
    const OfflineMix& mix = std::get<OfflineMix>(rendered);

    ExportReport report = report_for(export_dir, frames);
    if (WavWriteError e = write_stereo_wav_48k(report.master_wav, mix.master)) return *e;
    for (int t = 0; t < NUM_TRACKS; ++t) {
        const auto ti = static_cast<size_t>(t);
        if (WavWriteError e = write_stereo_wav_48k(report.stem_wavs[ti], mix.stems[ti])) return *e;
    }

    const std::vector<uint8_t> midi = song_midi_file_bytes(project, b);
    if (std::optional<FileError> e = write_file_replacing(report.midi_file, midi))
        return "MIDI SAVE ERR: " + e->description;
    return report;
}

namespace {

ExportStatus status_of(const ExportResult& r) {
    if (const auto* error = std::get_if<std::string>(&r))
        return {false, std::string(EXPORT_ERROR_PREFIX) + *error};
    return {true, export_status_text(std::get<ExportReport>(r))};
}

}  // namespace

ExportStatus run_offline_export(const TrackerModel& model, const std::filesystem::path& base, int blocks) {
    return status_of(export_offline_bundle(model, base, blocks));
}

ExportStatus run_offline_export_into(const TrackerModel& model, const std::filesystem::path& export_dir,
                                     int blocks) {
    return status_of(export_offline_bundle_into(model, export_dir, blocks));
}

}  // namespace kilnmoth
