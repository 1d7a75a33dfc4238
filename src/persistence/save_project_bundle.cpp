#include <chrono>
#include <system_error>

#include "persistence/boot_state_model.h"
#include "persistence/file_io.h"
#include "persistence/project_binary_bundle.h"
#include "persistence/project_folder_names.h"
#include "persistence/project_folders.h"
#include "persistence/project_json_metadata.h"
#include "persistence/project_persistence.h"
#include "persistence/song_backups.h"
#include "persistence/song_file_codec.h"
#include "project/utf8_text.h"
#include "sampler/wav_io.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

// Puts each used, named slot into the samples folder (copy of the source file, else a new WAV)
// unless a file of that name is there already, and returns the name recorded for every slot.
// A copy or write that fails does not fail the save: the name is recorded all the same.
SampleFilenames store_slot_samples(const TrackerModel& model, const fs::path& samples_dir) {
    SampleFilenames names;
    for (int i = 0; i < NUM_SAMPLE_SLOTS; ++i) {
        const SampleSlotData& slot = model.sample_bank[i];
        if (!slot.used() || slot.name.empty()) continue;
        const std::string file_name = safe_sample_file_name(slot.name);
        const fs::path target = samples_dir / file_name;
        std::error_code ec;
        if (!fs::exists(target, ec)) {
            std::error_code source_ec;
            // A source that cannot be copied (gone unreadable, or no longer a plain file) still
            // leaves the samples in the project, written from memory.
            const bool copied = !slot.source_path.empty() && fs::exists(slot.source_path, source_ec) &&
                                !copy_file_replacing(slot.source_path, target);
            if (!copied) (void)save_wav_48k(target, slot.samples);
        }
        names[i] = file_name;
    }
    return names;
}

}  // namespace

PersistResult save_project_bundle(const TrackerModel& model, const fs::path& base,
                                  const fs::path& state_path) {
    const fs::path folder = base / project_folder_of(model);
    const fs::path samples_dir = folder / SAMPLES_FOLDER_NAME;

    std::error_code ec;
    fs::create_directories(samples_dir, ec);
    if (ec) return PersistResult::failure("MKDIR ERR: " + ec.message());

    const SampleFilenames sample_names = store_slot_samples(model, samples_dir);

    // Every value of these records has an encoding, so this step cannot fail.
    const std::vector<uint8_t> song = encode_song_file(make_project_bundle(model.project, sample_names));
    // The song about to be replaced is kept first: no save may destroy the only copy of a song.
    if (auto err = keep_song_backup(folder, song, std::chrono::system_clock::now()))
        return PersistResult::failure("BACKUP KMB ERR: " + err->description);
    if (auto err = write_file_replacing(folder / SONG_FILE_NAME, song))
        return PersistResult::failure("WRITE KMB ERR: " + err->description);

    auto json = serialize_project_json(make_project_json_metadata(model.project, sample_names));
    if (const auto* err = std::get_if<JsonSerializeError>(&json))
        return PersistResult::failure("JSON SER ERR: " + err->description);
    if (auto err = write_file_replacing(folder / PROJECT_JSON_FILE_NAME, std::get<std::string>(json)))
        return PersistResult::failure("WRITE JSON ERR: " + err->description);

    const std::string folder_text = lossy_utf8(folder.string());
    const std::string state = encode_boot_state_toml(boot_state_from_model(model, folder_text));
    if (auto err = write_file_replacing(state_path, state))
        return PersistResult::failure("WRITE STATE.TOML ERR: " + err->description);

    return PersistResult::success("SAVED BUNDLE: " + folder_text + "/ (song.kmb " +
                                  std::to_string(song.size()) + "B + project.json + samples/ + state.toml)");
}

}  // namespace kilnmoth
