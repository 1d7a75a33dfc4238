// The two resets: back to the demo groove under the current name, and an empty song under a new
// SONG_nn name. Both save at once, so neither may drop the user's song without a trace.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "persistence/project_folder_names.h"
#include "persistence/project_folders.h"
#include "persistence/song_backups.h"
#include "state/default_arrangement.h"
#include "state/project_actions.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

// Every counter value once (0 only when the counter starts there, then 1..FF).
constexpr int BLANK_NAME_ATTEMPTS = 256;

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

// The demo reset writes the demo over the current project's folder. A song that differs from what
// the reset leaves is saved there first, so the demo's own save keeps it in the folder's backups:
// a slip onto the NEW PROJECT row never destroys saved or unsaved work, and the project list
// stays as it is. Returns false, with the reason on the status line, when the song could not be
// saved; the reset must then not go on.
bool save_song_before_demo_reset(TrackerModel& m, const ProjectData& demo) {
    if (m.project == demo) return true;
    const PersistResult r = save_bundle(m);
    if (!r.ok) m.status_line = m.save_error;
    return r.ok;
}

std::optional<std::string> next_blank_project_name(TrackerModel& m) {
    const uint8_t first_counter = m.new_song_counter;
    for (int attempt = 0; attempt < BLANK_NAME_ATTEMPTS; ++attempt) {
        const std::string name = numbered("SONG_%02u", m.new_song_counter);
        m.new_song_counter =
            (m.new_song_counter == 0 || m.new_song_counter == 0xFF) ? 1 : m.new_song_counter + 1;
        const bool listed =
            std::find(m.project_list.begin(), m.project_list.end(), name) != m.project_list.end();
        if (!listed && !folder_taken(name)) return name;
    }
    m.new_song_counter = first_counter;
    return std::nullopt;
}

}  // namespace

void reset_default_project(TrackerModel& m) {
    ProjectData demo = m.project;  // name, tempo, project settings and send effects stay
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

    const bool song_differs = m.project != demo;
    if (!save_song_before_demo_reset(m, demo)) return;

    m.project = std::move(demo);
    m.clear_undo_history();
    m.instrument_message.clear();
    m.selected_pad = 0;
    m.pad_flash.fill(0.0f);
    m.pending_commands.clear();
    m.queue_full_audio_sync();
    if (save_project_reporting(m)) {
        m.status_line = "RESET TO DEFAULT 4-TRACK GROOVE & SAVED BUNDLE";
        if (song_differs)
            m.activity_line =
                "PREVIOUS SONG KEPT IN projects/" + project_folder_of(m) + "/" + BACKUPS_FOLDER_NAME + "/";
    } else {
        // "SAVE ERR: " stays on the status line: the demo is not on disk.
        m.activity_line = "RESET TO DEFAULT 4-TRACK GROOVE (NOT SAVED)";
    }
}

void reset_to_blank_project(TrackerModel& m) {
    refresh_project_list(m);
    const std::optional<std::string> name = next_blank_project_name(m);
    if (!name) {
        m.status_line = "NEW PROJECT ERR: SONG_01 TO SONG_255 ALL EXIST";
        return;
    }
    m.project.project_name = *name;
    const bool was_playing = m.playing;
    m.playing = false;

    // Instruments, drum kits, palette, send effects and project settings carry over.
    m.project.song_chains = SongGrid{};
    m.project.chains.assign(NUM_CHAINS, Chain{});
    m.project.phrases.assign(NUM_PHRASES, Phrase{});
    m.project.tables.assign(NUM_INSTRUMENTS, Table{});
    m.project.mixer = {};
    m.project.track_fx = {};
    m.project.song_chains[0][0] = 0x00;
    m.project.chains[0x00][0] = ChainRow{0x00, 0};
    m.clear_undo_history();

    m.active_chain = 0;
    m.active_phrase = 0;
    m.cursors[ScreenId::Phrase].row = 0;
    m.select_track(0);
    m.cursors[ScreenId::Song].row = 0;
    m.cursors[ScreenId::Chain].row = 0;
    m.pending_commands.clear();
    m.queue_full_audio_sync();
    // The engine would otherwise keep running (and sending MIDI clock) while the header shows stop.
    if (was_playing) m.pending_commands.emplace_back(cmd::Transport{0, false});

    const bool saved = save_project_reporting(m);
    refresh_project_list(m);
    const std::string text =
        "CREATED NEW BLANK PROJECT [" + *name + "] IN projects/" + *name + "/ (T01 C00->P00 READY)";
    m.activity_line = text;
    if (saved) m.status_line = text;  // otherwise "SAVE ERR: " stays: the blank song is not on disk
}

}  // namespace kilnmoth
