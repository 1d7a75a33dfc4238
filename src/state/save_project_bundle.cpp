#include <chrono>
#include <system_error>

#include "persistence/file_io.h"
#include "persistence/project_binary_bundle.h"
#include "persistence/project_folder_names.h"
#include "persistence/project_folders.h"
#include "persistence/project_json_metadata.h"
#include "persistence/project_sample_files.h"
#include "persistence/song_backups.h"
#include "persistence/song_file_codec.h"
#include "project/utf8_text.h"
#include "state/boot_state_model.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

// A failure names the file it is about, so the user knows where to look.
std::string named(const fs::path& file, const std::string& why) {
    return file.string() + ": " + why;
}

}  // namespace

PersistResult save_project_bundle(const TrackerModel& model, const fs::path& base, const fs::path& state_path,
                                  SampleFilenames* stored_names) {
    const fs::path folder = base / project_folder_of(model);
    const fs::path samples_dir = folder / SAMPLES_FOLDER_NAME;
    // A song file the user made read only is theirs to keep as it is: nothing is written.
    if (is_read_only_file(folder / SONG_FILE_NAME)) return PersistResult::failure(READ_ONLY_TEXT);

    std::error_code ec;
    fs::create_directories(samples_dir, ec);
    if (ec) return PersistResult::failure("MKDIR ERR: " + named(samples_dir, ec.message()));

    // A sample that could not be stored fails the save, but only after the song is written: the
    // edits are kept, and the song names the sample, so nothing is dropped without a word.
    const StoredSampleFiles stored = store_slot_samples(model.sample_bank, samples_dir);
    if (stored_names != nullptr) *stored_names = stored.names;
    const SampleFilenames& sample_names = stored.names;

    // Every value of these records has an encoding, so this step cannot fail.
    const std::vector<uint8_t> song = encode_song_file(make_project_bundle(model.project, sample_names));
    // The song about to be replaced is kept first: no save may destroy the only copy of a song.
    if (auto err = keep_song_backup(folder, song, std::chrono::system_clock::now()))
        return PersistResult::failure("BACKUP KMB ERR: " +
                                      named(folder / BACKUPS_FOLDER_NAME, err->description));
    if (auto err = write_file_replacing(folder / SONG_FILE_NAME, song))
        return PersistResult::failure("WRITE KMB ERR: " + named(folder / SONG_FILE_NAME, err->description));

    auto json = serialize_project_json(make_project_json_metadata(model.project, sample_names));
    if (const auto* err = std::get_if<JsonSerializeError>(&json))
        return PersistResult::failure("JSON SER ERR: " + err->description);
    if (auto err = write_file_replacing(folder / PROJECT_JSON_FILE_NAME, std::get<std::string>(json)))
        return PersistResult::failure("WRITE JSON ERR: " +
                                      named(folder / PROJECT_JSON_FILE_NAME, err->description));

    const std::string folder_text = lossy_utf8(folder.string());
    const std::string state = encode_boot_state_toml(boot_state_from_view(model, folder_text));
    if (auto err = write_file_replacing(state_path, state))
        return PersistResult::failure("WRITE STATE.TOML ERR: " + named(state_path, err->description));

    if (stored.error) return PersistResult::failure(*stored.error);
    return PersistResult::success("SAVED BUNDLE: " + folder_text + "/ (song.kmb " +
                                  std::to_string(song.size()) + "B + project.json + samples/ + state.toml)");
}

}  // namespace kilnmoth
