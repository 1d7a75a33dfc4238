/*
 * Converts between the live ProjectData and the record that is stored on disk. Saving copies each
 * field across and cleans the text. Loading reports no error: a value or list that does not fit is
 * clamped, replaced by a default or skipped, so the project keeps its fixed counts. Sample file
 * names travel beside the project and are read back separately.
 */
#include "persistence/project_binary_bundle.h"

#include <algorithm>
#include <cmath>

#include "project/utf8_text.h"

namespace kilnmoth {

ProjectBinaryBundle make_project_bundle(const ProjectData& project, const SampleFilenames& sample_filenames) {
    ProjectBinaryBundle b;
    b.project_name = lossy_utf8(project.project_name);
    b.bpm = project.bpm;
    b.project_params = project.project_params;
    b.song_chains.assign(project.song_chains.begin(), project.song_chains.end());
    b.chains = project.chains;
    b.phrases = project.phrases;
    b.instruments = project.instruments;
    b.tables = project.tables;
    b.mixer = project.mixer;
    b.track_fx = project.track_fx;
    b.global_fx = project.global_fx;
    b.theme = project.theme;
    b.sample_filenames.reserve(NUM_SAMPLE_SLOTS);
    for (const std::string& name : sample_filenames) b.sample_filenames.push_back(lossy_utf8(name));
    b.drum_kits = project.drum_kits;
    b.clock_source = static_cast<uint8_t>(project.clock_source);
    b.export_settings = project.export_settings;
    return b;
}

float loaded_bpm(float stored_bpm, const ProjectParams& params) {
    // Tested before the clamp because every comparison with NaN is false, so std::clamp would hand
    // the NaN back. Infinities need no test: 300 or +inf gives 255.9, and 12 gives 30.
    if (std::isnan(stored_bpm)) return tempo_from_params(params);
    return std::clamp(stored_bpm, MIN_LOADED_BPM, MAX_LOADED_BPM);
}

void apply_project_bundle(const ProjectBinaryBundle& bundle, ProjectData& project) {
    project.project_name = bundle.project_name;
    project.bpm = loaded_bpm(bundle.bpm, bundle.project_params);
    project.project_params = bundle.project_params;
    project.clock_source = bundle.clock_source == static_cast<uint8_t>(ClockSource::MidiIn)
                               ? ClockSource::MidiIn
                               : ClockSource::Internal;

    // Cleared first so a short file leaves no rows of the previous song: with 10 stored rows, the
    // other 22 end up empty.
    project.song_chains = SongGrid{};
    const size_t rows = std::min<size_t>(bundle.song_chains.size(), SONG_ROWS);
    std::copy_n(bundle.song_chains.begin(), rows, project.song_chains.begin());

    if (bundle.chains.size() == NUM_CHAINS) project.chains = bundle.chains;
    if (bundle.phrases.size() == NUM_PHRASES) project.phrases = bundle.phrases;
    if (bundle.instruments.size() == NUM_INSTRUMENTS) project.instruments = bundle.instruments;
    if (bundle.tables.size() == NUM_INSTRUMENTS) project.tables = bundle.tables;
    // Unlike the lists above, a wrong count resets the kits, or a file without any would play with
    // the previous project's kits.
    if (bundle.drum_kits.size() == NUM_INSTRUMENTS) {
        project.drum_kits = bundle.drum_kits;
    } else {
        project.drum_kits.assign(NUM_INSTRUMENTS, default_kit());
    }

    project.mixer = bundle.mixer;
    project.track_fx = bundle.track_fx;
    project.global_fx = bundle.global_fx;
    project.theme = bundle.theme;
    const ExportSettings& format = bundle.export_settings;
    // Both bytes are indexes into their tables and are checked separately, so a bad rate does not
    // reset a good encoding.
    project.export_settings.encoding = format.encoding < EXPORT_ENCODINGS.size() ? format.encoding : 0;
    project.export_settings.rate = format.rate < EXPORT_RATES.size() ? format.rate : 0;
}

SampleFilenames slot_sample_filenames(const ProjectBinaryBundle& bundle) {
    SampleFilenames names;
    const size_t n = std::min<size_t>(bundle.sample_filenames.size(), NUM_SAMPLE_SLOTS);
    std::copy_n(bundle.sample_filenames.begin(), n, names.begin());
    return names;
}

}  // namespace kilnmoth
