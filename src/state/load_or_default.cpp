// Start-up: the model is never empty. The built-in sample bank and the demo come first, then the
// last project is restored over them, or, on the very first start, the demo is saved.
#include <system_error>

#include "persistence/project_folders.h"
#include "sampler/default_wav_bank.h"
#include "state/project_actions.h"
#include "state/project_claim.h"
#include "state/project_persistence.h"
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

// Whether projects/<name> holds anything a save of the demo could overwrite: a song, or something
// that is not a folder. A folder without a song (a first start killed before its song was written)
// is no one's project, and the demo's save finishes it.
bool project_name_taken(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(PROJECTS_BASE_FOLDER) / name;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(folder, ec);
    // A folder that cannot even be looked into fails the save that follows, saying why.
    if (status.type() == std::filesystem::file_type::not_found || (ec && !std::filesystem::exists(status)))
        return false;
    if (status.type() != std::filesystem::file_type::directory) return true;
    const auto song = std::filesystem::symlink_status(folder / SONG_FILE_NAME, ec);
    return song.type() != std::filesystem::file_type::not_found;
}

// The demo's name, or "<name>_2", "<name>_3", ... when a project of that name is there already: a
// start that has no project to restore never writes over one.
std::string free_demo_name(const std::string& name) {
    std::string candidate = name;
    for (int n = 2; project_name_taken(candidate); ++n) candidate = name + "_" + std::to_string(n);
    return candidate;
}

// Saves the demo under a free name. Returns the status text.
std::string save_demo(TrackerModel& m, const std::string& fallback_reason) {
    m.project.project_name = free_demo_name(m.project.project_name);
    const PersistResult saved = save_bundle(m);
    // An unwritable working folder must not be reported as a created project.
    if (!saved.ok) return (fallback_reason.empty() ? "" : fallback_reason + ": ") + "SAVE ERR: " + saved.text;
    const std::string folder = active_project_folder(m).generic_string();
    if (fallback_reason.empty()) return "INITIALIZED " + folder + "/ (song.kmb + project.json + state.toml)";
    return fallback_reason + ": DEMO SAVED AS " + folder + "/";
}

TrackerModel start_up(std::optional<std::chrono::milliseconds> lock_wait, const RestoreAttempt& attempt) {
    // 1. The bank's files are written when missing; a slot that cannot be read stays empty.
    SampleBank bank = ensure_default_wav_bank(SAMPLE_BANK_FOLDER);

    // 2. The fresh model, taking locks when asked to.
    TrackerModel m;
    if (lock_wait) m.project_write_lock = ProjectWriteLock(*lock_wait);
    m.sample_bank = std::move(bank);
    for (int slot = 0; slot < NUM_SAMPLE_SLOTS; ++slot) {
        if (m.sample_bank[slot].used()) m.pending_uploads.push_back(static_cast<uint8_t>(slot));
    }

    // 3. The demo, and the engine's copy of it.
    m.populate_default_arrangement();
    m.queue_full_audio_sync();

    // 4./5. Restore the last project, or save the demo so the next start finds it.
    if (!attempt.state_file_found) {
        m.status_line = save_demo(m, "");
    } else if (const auto* plan = std::get_if<RestorePlan>(&attempt.plan)) {
        m.status_line = apply_restore_plan(*plan, m);
        // The restored project is the one this program writes from now on.
        if (auto refused = claim_project_folder(m, active_project_folder(m))) m.status_line = *refused;
    } else {
        // The state file names nothing that can be restored: the demo is saved beside the projects
        // there, never over one of them, and the state file then names the demo.
        m.status_line = save_demo(m, fallback_text(attempt));
    }

    // 6.
    refresh_project_list(m);
    return m;
}

}  // namespace

TrackerModel TrackerModel::load_or_default(
    std::optional<std::chrono::milliseconds> project_folder_lock_wait) {
    return start_up(project_folder_lock_wait, read_last_project());
}

std::variant<TrackerModel, std::string> TrackerModel::load_or_refuse(
    std::optional<std::chrono::milliseconds> project_folder_lock_wait) {
    const RestoreAttempt attempt = read_last_project();
    if (restore_failed(attempt)) return fallback_text(attempt);
    return start_up(project_folder_lock_wait, attempt);
}

}  // namespace kilnmoth
