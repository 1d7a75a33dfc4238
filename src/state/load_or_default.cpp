// Start-up: the model is never empty. The built-in sample bank and the demo come first, then the
// last project is restored over them, or, on the very first start, the demo is saved.
#include <system_error>

#include "persistence/project_folders.h"
#include "persistence/project_persistence.h"
#include "sampler/default_wav_bank.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

// What the state file offered, read before anything is written.
struct RestoreAttempt {
    bool state_file_found = false;
    std::variant<RestorePlan, PersistResult> plan = PersistResult{};
};

RestoreAttempt read_last_project() {
    RestoreAttempt attempt;
    std::error_code ec;
    // A state file that cannot even be checked counts as present: its restore then fails and
    // says why, instead of a first start saving the demo over the last project.
    attempt.state_file_found =
        std::filesystem::exists(std::filesystem::symlink_status(STATE_FILE_PATH, ec)) ||
        (ec && ec != std::errc::no_such_file_or_directory);
    if (attempt.state_file_found) attempt.plan = read_restore_plan(STATE_FILE_PATH);
    return attempt;
}

std::string fallback_text(const RestoreAttempt& attempt) {
    return "RESTORE FALLBACK (" + std::get<PersistResult>(attempt.plan).text + ")";
}

bool restore_failed(const RestoreAttempt& attempt) {
    return attempt.state_file_found && std::holds_alternative<PersistResult>(attempt.plan);
}

TrackerModel start_up(ModelPlatform platform, const RestoreAttempt& attempt) {
    // 1. The bank's files are written when missing; a slot that cannot be read stays empty.
    SampleBank bank = ensure_default_wav_bank(SAMPLE_BANK_FOLDER);

    // 2. The fresh model with its devices.
    TrackerModel m(open_model_services(std::move(platform)));
    m.sample_bank = std::move(bank);
    for (int slot = 0; slot < NUM_SAMPLE_SLOTS; ++slot) {
        if (m.sample_bank[slot].used()) m.pending_uploads.push_back(static_cast<uint8_t>(slot));
    }

    // 3. The demo, and the engine's copy of it.
    m.populate_default_arrangement();
    m.queue_full_audio_sync();

    // 4./5. Restore the last project, or save the demo so the next start finds it.
    if (!attempt.state_file_found) {
        const PersistResult saved = m.save_bundle();
        // An unwritable working folder must not be reported as a created project.
        m.status_line = saved.ok
                            ? "INITIALIZED projects/CHIP_SYNTH_16/ (song.kmb + project.json + state.toml)"
                            : m.save_error;
    } else if (const auto* plan = std::get_if<RestorePlan>(&attempt.plan)) {
        m.status_line = apply_restore_plan(*plan, m);
    } else {
        // The demo stays and the broken file is left until the next save, which keeps the song
        // it would replace as a backup.
        m.status_line = fallback_text(attempt);
    }

    // 6.
    m.refresh_project_list();
    return m;
}

}  // namespace

TrackerModel TrackerModel::load_or_default(ModelPlatform platform) {
    return start_up(std::move(platform), read_last_project());
}

std::variant<TrackerModel, std::string> TrackerModel::load_or_refuse(ModelPlatform platform) {
    const RestoreAttempt attempt = read_last_project();
    if (restore_failed(attempt)) return fallback_text(attempt);
    return start_up(std::move(platform), attempt);
}

}  // namespace kilnmoth
