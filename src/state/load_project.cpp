#include <system_error>

#include "persistence/file_io.h"
#include "persistence/project_binary_bundle.h"
#include "persistence/project_folder_names.h"
#include "persistence/project_folders.h"
#include "persistence/song_file_io.h"
#include "project/utf8_text.h"
#include "sampler/wav_io.h"
#include "state/boot_state_model.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

// The name of the folder itself ("projects/X/" gives "X"); nothing for "", "." or "..".
std::optional<std::string> folder_own_name(const fs::path& folder) {
    fs::path p = folder.lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    const std::string name = p.filename().string();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return lossy_utf8(name);
}

// The slot for one entry of the song's sample list: its audio, or, when the file is missing or
// cannot be read, the name alone (silent), so that the next save keeps the reference. An entry
// that is more than a bare file name (a song file could otherwise point the load, and the next
// save, outside the project) is never opened.
SampleSlotData slot_for_entry(const std::string& entry, const fs::path& samples_dir) {
    const fs::path file = samples_dir / entry;
    std::error_code ec;
    if (!is_plain_folder_name(entry) || !fs::exists(fs::symlink_status(file, ec)))
        return SampleSlotData::unplayable(entry, file, SampleFileProblem::Missing);
    WavLoadResult loaded = load_wav_resampled_48k(file);
    auto* samples = std::get_if<std::vector<float>>(&loaded);
    if (samples == nullptr || samples->empty())
        return SampleSlotData::unplayable(entry, file, SampleFileProblem::Unreadable);
    return SampleSlotData::from_samples(entry, file, std::move(*samples));
}

// Takes a decoded record into the model and reloads the samples it names from the folder's
// "samples". An empty entry leaves its slot as it is.
void apply_loaded_project(const ProjectBinaryBundle& bundle, const fs::path& folder, TrackerModel& model) {
    apply_project_bundle(bundle, model.project);
    // The folder is the project's identity: a copied folder still holds the original's name, and
    // saving under that name would write the copy over the original. The project takes the
    // folder's name whenever its own name leads to another folder.
    const std::optional<std::string> own = folder_own_name(folder);
    if (own && project_folder_name(model.project.project_name) != *own) model.project.project_name = *own;
    model.loaded_folder.reset();
    if (own && is_plain_folder_name(*own))
        model.loaded_folder = TrackerModel::LoadedFolder{model.project.project_name, *own};

    const fs::path samples_dir = folder / SAMPLES_FOLDER_NAME;
    model.pending_uploads.clear();
    const size_t entries = std::min<size_t>(bundle.sample_filenames.size(), NUM_SAMPLE_SLOTS);
    for (size_t i = 0; i < entries; ++i) {
        const std::string& entry = bundle.sample_filenames[i];
        if (!entry.empty()) model.sample_bank[i] = slot_for_entry(entry, samples_dir);
        // A slot that lost its file is sent too: the engine must stop playing what it held before.
        if (model.sample_bank[i].names_a_file()) model.pending_uploads.push_back(static_cast<uint8_t>(i));
    }
}

}  // namespace

std::string project_folder_of(const TrackerModel& model) {
    const std::optional<TrackerModel::LoadedFolder>& loaded = model.loaded_folder;
    if (loaded && loaded->project_name == model.project.project_name) return loaded->folder_name;
    return project_folder_name(model.project.project_name);
}

PersistResult load_project_folder(TrackerModel& model, const fs::path& folder) {
    const fs::path song_path = folder / SONG_FILE_NAME;
    auto read = read_song_file(song_path);
    if (const auto* err = std::get_if<SongReadError>(&read)) return PersistResult::failure(err->text);
    apply_loaded_project(std::get<ProjectBinaryBundle>(read), folder, model);
    model.queue_full_audio_sync();
    return PersistResult::success("LOADED PROJECT [" + model.project.project_name + "] FROM " +
                                  song_path.string());
}

PersistResult load_project_by_name(TrackerModel& model, const fs::path& base, const fs::path& state_path,
                                   std::string_view folder_name) {
    if (!is_plain_folder_name(folder_name)) return PersistResult::failure("INVALID PROJECT NAME");
    PersistResult loaded = load_project_folder(model, base / fs::path(std::string(folder_name)));
    if (!loaded.ok) return loaded;
    // Rewrites the file in the current layout and points the state file at this project.
    (void)save_project_bundle(model, base, state_path);
    return loaded;
}

std::variant<RestorePlan, PersistResult> read_restore_plan(const fs::path& state_path) {
    auto text = read_file_text(state_path, MAX_STATE_FILE_BYTES);
    if (const auto* err = std::get_if<FileError>(&text))
        return PersistResult::failure("READ STATE.TOML ERR: " + err->description);
    auto parsed = parse_boot_state_toml(std::get<std::string>(text));
    if (const auto* err = std::get_if<BootStateParseError>(&parsed))
        return PersistResult::failure("PARSE STATE.TOML ERR: " + err->description);
    BootStateToml& state = std::get<BootStateToml>(parsed);

    const fs::path folder{state.last_project_dir};
    auto read = read_song_file(folder / SONG_FILE_NAME);
    if (auto* err = std::get_if<SongReadError>(&read)) return PersistResult::failure(std::move(err->text));
    return RestorePlan{std::move(state), std::move(std::get<ProjectBinaryBundle>(read))};
}

std::string apply_restore_plan(const RestorePlan& plan, TrackerModel& model) {
    const fs::path folder{plan.state.last_project_dir};
    apply_loaded_project(plan.song, folder, model);
    apply_boot_state(plan.state, model);
    model.queue_full_audio_sync();
    return "RESTORED " + model.project.project_name + " FROM " + (folder / SONG_FILE_NAME).string() +
           " (SCREEN: " + std::string(screen_label(model.active_screen)) + ")";
}

PersistResult load_project_from_state_toml(TrackerModel& model, const fs::path& state_path) {
    auto plan = read_restore_plan(state_path);
    if (auto* failed = std::get_if<PersistResult>(&plan)) return std::move(*failed);
    return PersistResult::success(apply_restore_plan(std::get<RestorePlan>(plan), model));
}

}  // namespace kilnmoth
