// Start-up: the model is never empty. The built-in sample bank and the demo come first, then the
// last project is restored over them, or, on the very first start, the demo is saved.
#include <system_error>

#include "persistence/project_folders.h"
#include "persistence/project_persistence.h"
#include "sampler/default_wav_bank.h"
#include "state/tracker_model.h"

namespace kilnmoth {

TrackerModel TrackerModel::load_or_default(ModelPlatform platform) {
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
    std::error_code ec;
    if (!std::filesystem::exists(STATE_FILE_PATH, ec)) {
        const PersistResult saved = save_project_bundle(m, PROJECTS_BASE_FOLDER, STATE_FILE_PATH);
        // An unwritable working folder must not be reported as a created project.
        m.status_line = saved.ok
                            ? "INITIALIZED projects/CHIP_SYNTH_16/ (song.kmb + project.json + state.toml)"
                            : "SAVE ERR: " + saved.text;
    } else {
        const PersistResult r = load_project_from_state_toml(m, STATE_FILE_PATH);
        // A failed restore keeps the demo and leaves the broken file until the next save.
        m.status_line = r.ok ? r.text : "RESTORE FALLBACK (" + r.text + ")";
    }

    // 6.
    m.refresh_project_list();
    return m;
}

}  // namespace kilnmoth
