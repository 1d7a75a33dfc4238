#include <system_error>

#include "persistence/boot_state_model.h"
#include "persistence/file_io.h"
#include "persistence/project_binary_bundle.h"
#include "persistence/project_folder_names.h"
#include "persistence/project_folders.h"
#include "persistence/project_persistence.h"
#include "persistence/song_file_io.h"
#include "sampler/wav_io.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

// Takes a decoded record into the model and reloads the samples it names from samples_dir.
// An entry that is empty, names no readable WAV, or is more than a bare file name (a song file
// could otherwise point the load, and the next save, outside the project) leaves its slot as it is.
void apply_loaded_project(const ProjectBinaryBundle& bundle, const fs::path& samples_dir,
                          TrackerModel& model) {
    apply_project_bundle(bundle, model.project);
    model.pending_uploads.clear();
    const size_t entries = std::min<size_t>(bundle.sample_filenames.size(), NUM_SAMPLE_SLOTS);
    for (size_t i = 0; i < entries; ++i) {
        const std::string& entry = bundle.sample_filenames[i];
        const fs::path file = samples_dir / entry;
        std::error_code ec;
        if (!entry.empty() && is_plain_folder_name(entry) && fs::exists(file, ec)) {
            WavLoadResult loaded = load_wav_resampled_48k(file);
            if (auto* samples = std::get_if<std::vector<float>>(&loaded))
                model.sample_bank[i] = SampleSlotData::from_samples(entry, file, std::move(*samples));
        }
        if (model.sample_bank[i].used()) model.pending_uploads.push_back(static_cast<uint8_t>(i));
    }
}

}  // namespace

PersistResult load_project_by_name(TrackerModel& model, const fs::path& base, const fs::path& state_path,
                                   std::string_view folder_name) {
    if (!is_plain_folder_name(folder_name)) return PersistResult::failure("INVALID PROJECT NAME");
    const fs::path folder = base / fs::path(std::string(folder_name));
    const fs::path song_path = folder / SONG_FILE_NAME;

    auto read = read_song_file(song_path);
    if (const auto* err = std::get_if<SongReadError>(&read)) return PersistResult::failure(err->text);
    const ProjectBinaryBundle& bundle = std::get<ProjectBinaryBundle>(read);

    apply_loaded_project(bundle, folder / SAMPLES_FOLDER_NAME, model);
    model.queue_full_audio_sync();
    // Rewrites the file in the current layout and points the state file at this project.
    (void)save_project_bundle(model, base, state_path);
    return PersistResult::success("LOADED PROJECT [" + model.project.project_name + "] FROM " +
                                  song_path.string());
}

PersistResult load_project_from_state_toml(TrackerModel& model, const fs::path& state_path) {
    auto text = read_file_text(state_path);
    if (const auto* err = std::get_if<FileError>(&text))
        return PersistResult::failure("READ STATE.TOML ERR: " + err->description);
    auto parsed = parse_boot_state_toml(std::get<std::string>(text));
    if (const auto* err = std::get_if<BootStateParseError>(&parsed))
        return PersistResult::failure("PARSE STATE.TOML ERR: " + err->description);
    const BootStateToml& state = std::get<BootStateToml>(parsed);

    const fs::path folder{state.last_project_dir};
    const fs::path song_path = folder / SONG_FILE_NAME;
    auto read = read_song_file(song_path);
    if (const auto* err = std::get_if<SongReadError>(&read)) return PersistResult::failure(err->text);

    apply_loaded_project(std::get<ProjectBinaryBundle>(read), folder / SAMPLES_FOLDER_NAME, model);
    apply_boot_state(state, model);
    model.queue_full_audio_sync();
    return PersistResult::success("RESTORED " + model.project.project_name + " FROM " + song_path.string() +
                                  " (SCREEN: " + std::string(screen_label(model.active_screen)) + ")");
}

}  // namespace kilnmoth
