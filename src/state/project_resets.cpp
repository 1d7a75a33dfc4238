// The two resets: back to the demo groove under the current name, and an empty song under a new
// SONG_nn name. Both save at once, so neither may drop the user's song without a trace.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "persistence/project_folder_names.h"
#include "persistence/project_folders.h"
#include "persistence/project_persistence.h"
#include "state/default_arrangement.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

// Every counter value once (0 only when the counter starts there, then 1..FF).
constexpr int BLANK_NAME_ATTEMPTS = 256;
constexpr int SONG_BACKUP_ATTEMPTS = 99;

// Something of that name is already in the projects folder (a project, or anything else).
bool folder_taken(const std::string& project_name) {
    std::error_code ec;
    return fs::exists(
        fs::symlink_status(fs::path(PROJECTS_BASE_FOLDER) / project_folder_name(project_name), ec));
}

std::string numbered(const char* format, unsigned n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// The demo reset writes the demo over the folder of the current name. A song that differs from what
// the reset leaves is first saved as "<name>_BAKnn" (the first such folder that does not exist), so
// a slip onto the NEW PROJECT row never destroys saved or unsaved work. Returns false, with the
// reason on the status line, when the song could not be kept; the reset must then not go on.
struct KeptSong {
    bool ok = true;
    std::string name;  // empty when nothing needed keeping
};

KeptSong keep_song_before_demo_reset(TrackerModel& m, const ProjectData& demo) {
    if (m.project == demo) return {};
    const std::string current = m.project.project_name;
    std::string backup;
    for (unsigned n = 1; n <= SONG_BACKUP_ATTEMPTS && backup.empty(); ++n) {
        const std::string candidate = current + numbered("_BAK%02u", n);
        if (!folder_taken(candidate)) backup = candidate;
    }
    if (backup.empty()) {
        m.status_line = "RESET ERR: NO FREE BACKUP NAME FOR [" + current + "]";
        return {false, {}};
    }
    m.project.project_name = backup;
    const PersistResult r = save_project_bundle(m, PROJECTS_BASE_FOLDER, STATE_FILE_PATH);
    m.project.project_name = current;
    if (!r.ok) {
        m.status_line = "SAVE ERR: " + r.text;
        return {false, {}};
    }
    return {true, backup};
}

}  // namespace

void TrackerModel::reset_default_project() {
    ProjectData demo = project;  // name, tempo, project settings and send effects stay
    demo.song_chains = SongGrid{};
    demo.chains.assign(NUM_CHAINS, Chain{});
    demo.phrases.assign(NUM_PHRASES, Phrase{});
    demo.tables.assign(NUM_INSTRUMENTS, Table{});
    demo.instruments.assign(NUM_INSTRUMENTS, InstrumentSlot{});
    demo.drum_kits.assign(NUM_INSTRUMENTS, default_kit());
    demo.mixer = {};
    demo.track_fx = {};
    demo.theme = ThemePalette{};
    write_default_arrangement(demo);

    const KeptSong kept = keep_song_before_demo_reset(*this, demo);
    if (!kept.ok) return;

    project = std::move(demo);
    clear_undo_history();
    instrument_message.clear();
    selected_pad = 0;
    pad_flash.fill(0.0f);
    pending_commands.clear();
    queue_full_audio_sync();
    if (save_project_reporting()) {
        status_line = "RESET TO DEFAULT 4-TRACK GROOVE & SAVED BUNDLE";
    } else {
        // "SAVE ERR: " stays on the status line: the demo is not on disk.
        activity_line = "RESET TO DEFAULT 4-TRACK GROOVE (NOT SAVED)";
    }
    if (!kept.name.empty())
        activity_line =
            "PREVIOUS SONG KEPT AS [" + kept.name + "] IN projects/" + project_folder_name(kept.name) + "/";
}

std::optional<std::string> TrackerModel::next_blank_project_name() {
    const uint8_t first_counter = new_song_counter;
    for (int attempt = 0; attempt < BLANK_NAME_ATTEMPTS; ++attempt) {
        const std::string name = numbered("SONG_%02u", new_song_counter);
        new_song_counter = (new_song_counter == 0 || new_song_counter == 0xFF) ? 1 : new_song_counter + 1;
        const bool listed = std::find(project_list.begin(), project_list.end(), name) != project_list.end();
        if (!listed && !folder_taken(name)) return name;
    }
    new_song_counter = first_counter;
    return std::nullopt;
}

void TrackerModel::reset_to_blank_project() {
    refresh_project_list();
    const std::optional<std::string> name = next_blank_project_name();
    if (!name) {
        status_line = "NEW PROJECT ERR: SONG_01 TO SONG_255 ALL EXIST";
        return;
    }
    project.project_name = *name;
    const bool was_playing = playing;
    playing = false;

    // Instruments, drum kits, palette, send effects and project settings carry over.
    project.song_chains = SongGrid{};
    project.chains.assign(NUM_CHAINS, Chain{});
    project.phrases.assign(NUM_PHRASES, Phrase{});
    project.tables.assign(NUM_INSTRUMENTS, Table{});
    project.mixer = {};
    project.track_fx = {};
    project.song_chains[0][0] = 0x00;
    project.chains[0x00][0] = ChainRow{0x00, 0};
    clear_undo_history();

    active_chain = 0;
    active_phrase = 0;
    phrase_cursor_step = 0;
    select_track(0);
    song_cursor_row = 0;
    chain_cursor_row = 0;
    pending_commands.clear();
    queue_full_audio_sync();
    // The engine would otherwise keep running (and sending MIDI clock) while the header shows stop.
    if (was_playing) pending_commands.emplace_back(cmd::Transport{0, false});

    const bool saved = save_project_reporting();
    refresh_project_list();
    const std::string text =
        "CREATED NEW BLANK PROJECT [" + *name + "] IN projects/" + *name + "/ (T01 C00->P00 READY)";
    activity_line = text;
    if (saved) status_line = text;  // otherwise "SAVE ERR: " stays: the blank song is not on disk
}

}  // namespace kilnmoth
