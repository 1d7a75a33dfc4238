/*
 * Runs saving, loading, listing, creating, deleting, resetting and exporting of projects against
 * real files in a temporary working directory. A test plants folders or edits, calls an action
 * directly or through a row of the Project screen, then compares the model, the status and
 * activity lines, and the disk. Two rules run through the cases: the folder on disk, not the name
 * inside the song, tells projects apart, and creating or resetting stops when the current song
 * cannot be kept. An export is started by one call and needs finish_export or cancel_export before
 * its result is final.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine_mirror.h"
#include "model_test_helpers.h"
#include "persistence/file_io.h"
#include "persistence/song_file_codec.h"
#include "state/export_actions.h"
#include "state/project_actions.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"
#include "temp_working_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

// A model on the Project screen inside a fresh working directory.
class ProjectActions : public testing::TempWorkingDirTest {
  protected:
    // GoogleTest builds a new fixture for each test, so no selection, counter or queued command
    // carries over from one to the next.
    ProjectActions() { m.active_screen = ScreenId::Project; }

    // Saves a project of that name (and leaves the model on its own name).
    void save_other(const std::string& name) {
        // A second model does the saving, so the selection, the status lines and the queue of m
        // stay as the test left them. A failed assertion leaves only this helper: the calling test
        // is marked as failed but goes on.
        TrackerModel other;
        other.project.project_name = name;
        save_project(other);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It is used throughout where a message ends in details such as sizes or system
        // errors.
        ASSERT_EQ(other.status_line.rfind("SAVED BUNDLE: ", 0), 0u) << other.status_line;
    }
    ProjectData load_saved(const std::string& folder) {
        // Loading into a separate model shows what is in the file, whatever m holds in memory at
        // that moment.
        TrackerModel loaded;
        EXPECT_TRUE(load_project_by_name(loaded, "projects", "elsewhere.toml", folder).ok);
        return loaded.project;
    }
    // The songs kept in a project's backups folder, decoded.
    static std::vector<ProjectBinaryBundle> backups_of(const std::string& folder) {
        std::vector<ProjectBinaryBundle> songs;
        std::error_code ec;
        // With an error code the iterator does not throw, so a project without a backups folder
        // yields an empty list.
        for (const auto& e : fs::directory_iterator("projects/" + folder + "/backups", ec)) {
            const auto bytes = read_file_bytes(e.path());
            const auto decoded = decode_song_file(std::get<std::vector<uint8_t>>(bytes));
            EXPECT_TRUE(std::holds_alternative<ProjectBinaryBundle>(decoded)) << e.path();
            // The expectation above does not stop the loop, so a file that failed to decode is
            // reported and then left out.
            if (const auto* song = std::get_if<ProjectBinaryBundle>(&decoded)) songs.push_back(*song);
        }
        return songs;
    }
    // Makes the current project's folder unwritable for saves (a file stands where it must go).
    void block_save_of_current() {
        fs::create_directories("projects/" + m.project.project_name);
        write_text("projects/" + m.project.project_name + "/samples", "x");
    }

    TrackerModel m;
};

TEST_F(ProjectActions, SaveListsTheProjectAndReportsTheBundle) {
    save_other("zeta");
    save_other("Alpha");
    m.project.project_name = "beta";
    save_project(m);
    EXPECT_TRUE(fs::exists("projects/beta/song.kmb"));
    EXPECT_EQ(m.status_line.rfind("SAVED BUNDLE: projects/beta/ (song.kmb ", 0), 0u) << m.status_line;
    EXPECT_EQ(m.activity_line, m.status_line);
    // Byte order: upper case first.
    EXPECT_EQ(m.project_list, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    // The index follows the current project to its sorted place, which is the second one here.
    EXPECT_EQ(m.project_list_index, 1u);
}

TEST_F(ProjectActions, RefreshAddsAnUnsavedCurrentProjectInOrder) {
    save_other("A");
    save_other("C");
    // B exists only in memory. The refresh has to insert it at its sorted place and point the
    // index at it, or the list could not show the project being edited.
    m.project.project_name = "B";
    refresh_project_list(m);
    EXPECT_EQ(m.project_list, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(m.project_list_index, 1u);
}

TEST_F(ProjectActions, CyclingWrapsBothWaysAndReachesEveryProject) {
    for (const char* name : {"P1", "P2", "P3"}) save_other(name);
    // The model takes the name of a saved project, because refreshing would otherwise add its own
    // unsaved name as a fourth entry and change where the cycle wraps.
    m.project.project_name = "P1";
    refresh_project_list(m);
    cycle_project_slot(m, -1);
    EXPECT_EQ(m.project_list[m.project_list_index], "P3");
    EXPECT_EQ(m.status_line, "SELECTED PROJECT [P3]");
    cycle_project_slot(m, +1);
    cycle_project_slot(m, +1);
    cycle_project_slot(m, +1);
    EXPECT_EQ(m.status_line, "SELECTED PROJECT [P3]");  // P1, P2, P3: not stuck next to the current one
}

TEST_F(ProjectActions, LoadingTheSelectedProjectClosesTheListAndReports) {
    TrackerModel other;
    other.project.project_name = "OTHER";
    other.project.phrases[5][5].note = 0x42;
    save_project(other);

    m.cursors[ScreenId::Project].row = 8;  // BROWSE / LOAD PROJECT
    m.tap_edit();
    ASSERT_TRUE(m.project_browser_open);
    m.move_cursor(Direction::Up);  // CHIP_SYNTH_16 -> OTHER (wraps)
    // In the open list Right loads the selected entry, whereas Left, as the navigation tests show,
    // only closes the list.
    m.move_cursor(Direction::Right);
    EXPECT_FALSE(m.project_browser_open);
    EXPECT_EQ(m.project.project_name, "OTHER");
    EXPECT_EQ(m.project.phrases[5][5].note, 0x42);
    EXPECT_EQ(m.status_line.rfind("LOADED PROJECT [OTHER] FROM projects/OTHER/song.kmb", 0), 0u)
        << m.status_line;
    EXPECT_EQ(m.activity_line, m.status_line);
}

// A folder copied as a backup still holds the original's name inside its song. Loading the copy
// must not write it over the (newer) original: the project takes the copy's folder name.
TEST_F(ProjectActions, LoadingACopiedFolderSavesBackIntoTheCopy) {
    TrackerModel original;
    original.project.project_name = "ORIGINAL";
    original.project.phrases[5][5].note = 0x42;
    save_project(original);
    fs::copy("projects/ORIGINAL", "projects/ORIGINAL copy", fs::copy_options::recursive);
    original.project.phrases[5][5].note = 0x43;  // the user works on in the original
    save_project(original);
    // Taken after the second save, these bytes are the newer state that saving the copy must not
    // disturb.
    const auto newer = read_file_bytes("projects/ORIGINAL/song.kmb");

    // The load takes its folder from the list entry at the index, so setting both by hand picks
    // the copy without a refresh.
    m.project_list = {"ORIGINAL copy"};
    m.project_list_index = 0;
    load_selected_project(m);
    EXPECT_EQ(m.project.project_name, "ORIGINAL copy");
    EXPECT_EQ(m.project.phrases[5][5].note, 0x42);
    EXPECT_EQ(m.status_line.rfind("LOADED PROJECT [ORIGINAL copy] FROM ", 0), 0u) << m.status_line;
    m.project.phrases[5][6].note = 0x44;
    // A save derives its folder from the project name. Had the load kept the name stored in the
    // copy, this call would overwrite projects/ORIGINAL.
    save_project(m);
    EXPECT_EQ(read_file_bytes("projects/ORIGINAL/song.kmb"), newer);
    EXPECT_EQ(load_saved("ORIGINAL copy").phrases[5][6].note, 0x44);  // back where it came from
    EXPECT_EQ(m.project_list, (std::vector<std::string>{"ORIGINAL", "ORIGINAL copy"}));

    // A song whose name already leads to its folder keeps its own spelling.
    TrackerModel spaced;
    // MY SONG saves to the folder MY_SONG, the very one loaded below, so the name already leads
    // back there and replacing it would only lose the space.
    spaced.project.project_name = "MY SONG";
    save_project(spaced);
    m.project_list = {"MY_SONG"};
    m.project_list_index = 0;
    load_selected_project(m);
    EXPECT_EQ(m.project.project_name, "MY SONG");
}

TEST_F(ProjectActions, AFailedLoadChangesNothing) {
    fs::create_directories("projects/BROKEN");
    write_text("projects/BROKEN/song.kmb", "not a song");
    m.project_list = {"BROKEN"};
    m.project_list_index = 0;
    m.project_browser_open = true;
    // A full copy for comparison: the file has to be read and decoded before any part of the
    // current project is replaced. The list stays open as well, since nothing was loaded.
    const ProjectData before = m.project;
    load_selected_project(m);
    EXPECT_EQ(m.status_line.rfind("LOAD ERR: ", 0), 0u) << m.status_line;
    EXPECT_TRUE(m.project_browser_open);
    EXPECT_EQ(m.project, before);
}

TEST_F(ProjectActions, NewProjectsAreNumberedPastExistingFoldersAndKeepTheInstruments) {
    // The folder on disk takes the first number, so a new project has to become SONG_02 although
    // the counter of a fresh model still stands at 1.
    save_other("SONG_01");
    // One edit in each of three areas: the instruments must survive the new project, while the
    // phrases and the mixer go back to their defaults.
    m.project.instruments[3].engine = 5;
    m.project.phrases[1][1].note = 0x40;
    m.project.mixer[2].volume = 0x11;
    m.cursors[ScreenId::Project].row = 10;
    m.tap_edit();  // CREATE NEW PROJECT
    EXPECT_EQ(m.project.project_name, "SONG_02");
    EXPECT_EQ(m.status_line, "CREATED NEW BLANK PROJECT [SONG_02] IN projects/SONG_02/ (T01 C00->P00 READY)");
    EXPECT_EQ(m.activity_line, m.status_line);
    EXPECT_EQ(m.project.instruments[3].engine, 5);
    EXPECT_EQ(m.project.phrases[1][1], PhraseStep{});
    EXPECT_EQ(m.project.mixer[2], ChannelStrip{});
    // Blank does not mean without structure: the first song cell points to chain 0 and that
    // chain's first row to phrase 0, so a note entered in phrase 0 can be heard at once.
    EXPECT_EQ(m.project.song_chains[0][0], 0x00);
    EXPECT_EQ(m.project.chains[0][0], (ChainRow{0x00, 0}));
    EXPECT_TRUE(fs::exists("projects/SONG_02/song.kmb"));
    // The previous song was saved before it was replaced.
    EXPECT_EQ(load_saved("CHIP_SYNTH_16").phrases[1][1].note, 0x40);

    create_new_project(m);
    EXPECT_EQ(m.project.project_name, "SONG_03");
    // The counter holds the next number to try, so after SONG_03 it stands at 4.
    EXPECT_EQ(m.new_song_counter, 4);
}

TEST_F(ProjectActions, BlankProjectResetsSelectionAndStopsTheEngineIfPlaying) {
    // The mirror starts from the project as it is before the reset. It later takes the queued
    // commands and must end up equal to the blank project, which fails if the reset changes
    // something without telling the engine.
    testing::EngineMirror engine(m.project);
    m.active_chain = 0x20;
    m.active_phrase = 0x21;
    m.cursors[ScreenId::Song].row = 7;
    m.cursors[ScreenId::Song].col = 5;
    m.cursors[ScreenId::Mixer].col = 5;
    m.active_track = 5;
    // Set so that the reset has something to stop; the stop must reach the engine as a Transport
    // command.
    m.playing = true;
    reset_to_blank_project(m);
    EXPECT_EQ(m.project.project_name, "SONG_01");
    EXPECT_EQ(m.active_chain, 0);
    EXPECT_EQ(m.active_phrase, 0);
    EXPECT_EQ(m.cursors[ScreenId::Song].row, 0u);
    EXPECT_EQ(m.active_track, 0u);
    EXPECT_EQ(m.cursors[ScreenId::Mixer].col, 0u);
    EXPECT_FALSE(m.playing);
    // Asserted because the next line dereferences the result, which is null when the last command
    // has another type.
    ASSERT_NE(testing::last_command<cmd::Transport>(m), nullptr);
    EXPECT_FALSE(testing::last_command<cmd::Transport>(m)->playing);
    // A full sync went with it: the engine plays the blank project.
    engine.take(m.pending_commands);
    engine.expect_matches(m.project);
}

TEST_F(ProjectActions, NewProjectStopsWhenTheCurrentSongCannotBeSaved) {
    m.project.phrases[1][1].note = 0x40;
    block_save_of_current();
    // Creating saves the current song first and gives up when that fails, before a name is chosen.
    // So no folder appears and the counter remains at 1.
    create_new_project(m);
    EXPECT_EQ(m.status_line.rfind("SAVE ERR: MKDIR ERR: ", 0), 0u) << m.status_line;
    EXPECT_EQ(m.project.project_name, "CHIP_SYNTH_16");
    EXPECT_EQ(m.project.phrases[1][1].note, 0x40);
    EXPECT_FALSE(fs::exists("projects/SONG_01"));
    EXPECT_EQ(m.new_song_counter, 1);
}

TEST_F(ProjectActions, NamingEndsWithAMessageWhenEveryNumberIsTaken) {
    // Two digits are a minimum width, so the names run from SONG_01 through SONG_99 to SONG_255.
    // The longest needs nine characters with its terminator and fits the buffer.
    for (int n = 1; n <= 255; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "SONG_%02d", n);
        fs::create_directories(fs::path("projects") / name);
    }
    // Starting in the middle, the search has to pass 255, wrap to 1 and stop after one full round;
    // a loop without that limit would never end. A failed search also leaves the counter where it
    // was.
    m.new_song_counter = 0x80;
    const ProjectData before = m.project;
    create_new_project(m);
    EXPECT_EQ(m.status_line, "NEW PROJECT ERR: SONG_01 TO SONG_255 ALL EXIST");
    EXPECT_EQ(m.project, before);
    EXPECT_EQ(m.new_song_counter, 0x80);
}

TEST_F(ProjectActions, TheCounterWrapsFromFFToOne) {
    // 0xFF is 255, the last number in use. The counter moves on to 1 and not to 0, so there is
    // never a SONG_00.
    m.new_song_counter = 0xFF;
    reset_to_blank_project(m);
    EXPECT_EQ(m.project.project_name, "SONG_255");
    EXPECT_EQ(m.new_song_counter, 1);
}

TEST_F(ProjectActions, DeletingAnotherProjectKeepsTheCurrentOne) {
    save_other("OLD");
    save_project(m);
    m.project_list_index = 0;  // "CHIP_SYNTH_16", "OLD"
    // The selection moves to OLD while the loaded project stays CHIP_SYNTH_16, which separates the
    // two things a delete could refer to.
    cycle_project_slot(m, +1);
    m.cursors[ScreenId::Project].row = 11;
    // This only opens the dialog and notes the target. The choice starts at 0, which is CANCEL, so
    // a delete takes a deliberate move and a second key.
    m.clear_cell();  // Backspace on DELETE PROJECT
    ASSERT_TRUE(m.delete_confirm_open);
    EXPECT_EQ(m.delete_target, "OLD");  // the selected entry, not the current project
    EXPECT_EQ(m.delete_confirm_choice, 0);
    m.move_cursor(Direction::Right);  // DELETE
    m.tap_edit();
    EXPECT_FALSE(m.delete_confirm_open);
    EXPECT_FALSE(fs::exists("projects/OLD"));
    EXPECT_EQ(m.status_line, "DELETED projects/OLD");
    EXPECT_EQ(m.project.project_name, "CHIP_SYNTH_16");
    EXPECT_EQ(m.project_list, std::vector<std::string>{"CHIP_SYNTH_16"});
    EXPECT_EQ(m.project_list_index, 0u);
}

// The list names folders; a project's name may spell another folder ("MY SONG" saves to MY_SONG).
TEST_F(ProjectActions, DeleteTellsTheActiveProjectByItsFolder) {
    m.project.project_name = "MY SONG";
    save_project(m);
    ASSERT_TRUE(fs::exists("projects/MY_SONG/song.kmb")) << m.status_line;
    // Now a folder is called exactly what the active project is called, while the project itself
    // lives in MY_SONG. Comparing names instead of folders would take the wrong one for the active
    // project.
    fs::copy("projects/MY_SONG", "projects/MY SONG", fs::copy_options::recursive);
    // The unsaved tempo is a marker: had the model been replaced by a blank song or loaded again,
    // 97 would be gone.
    m.project.bpm = 97.0f;  // an edit not saved yet

    m.delete_target = "MY SONG";  // another folder, whose name is the active project's name
    confirm_delete_project(m);
    EXPECT_FALSE(fs::exists("projects/MY SONG"));
    EXPECT_EQ(m.project.project_name, "MY SONG");
    EXPECT_EQ(m.project.bpm, 97.0f);

    // The prompt fills in the target from the list selection, so the test has to set its own
    // target after this call and not before it.
    prompt_delete_project(m);
    m.delete_target = "MY_SONG";  // the active project's own folder
    confirm_delete_project(m);
    EXPECT_FALSE(fs::exists("projects/MY_SONG"));
    EXPECT_NE(m.project.project_name, "MY SONG");  // replaced by a blank song
}

// The list shows folder names byte for byte: " lead" is another project than "lead".
TEST_F(ProjectActions, DeleteRemovesExactlyTheFolderTheListShows) {
    save_other("lead");
    fs::copy("projects/lead", "projects/ lead", fs::copy_options::recursive);
    refresh_project_list(m);
    // In byte order a space comes before the letters, which puts the folder with the leading space
    // at index 0.
    ASSERT_EQ(m.project_list, (std::vector<std::string>{" lead", "CHIP_SYNTH_16", "lead"}));
    m.project_list_index = 0;
    prompt_delete_project(m);
    ASSERT_EQ(m.delete_target, " lead");
    // Trimming the target on the way to the disk would delete projects/lead, the neighbour that
    // has to survive.
    confirm_delete_project(m);
    EXPECT_EQ(m.status_line, "DELETED projects/ lead");
    EXPECT_FALSE(fs::exists("projects/ lead"));
    EXPECT_TRUE(fs::exists("projects/lead/song.kmb"));
}

TEST_F(ProjectActions, CancelDeletesNothing) {
    save_project(m);
    prompt_delete_project(m);
    // The dialog opens on CANCEL, so confirming straight away closes it and leaves the folder
    // alone.
    m.tap_edit();  // CANCEL selected
    EXPECT_FALSE(m.delete_confirm_open);
    EXPECT_TRUE(fs::exists("projects/CHIP_SYNTH_16/song.kmb"));
}

TEST_F(ProjectActions, DeletingTheActiveProjectLeavesANewBlankSong) {
    save_project(m);
    prompt_delete_project(m);
    EXPECT_EQ(m.delete_target, "CHIP_SYNTH_16");
    // Removing the active project's folder leaves the model without a home, so a blank song takes
    // its place and is saved at once. That is why SONG_01 is on disk and is the only entry in the
    // list.
    confirm_delete_project(m);
    EXPECT_FALSE(fs::exists("projects/CHIP_SYNTH_16"));
    EXPECT_EQ(m.project.project_name, "SONG_01");
    EXPECT_TRUE(fs::exists("projects/SONG_01/song.kmb"));
    EXPECT_EQ(m.project_list, std::vector<std::string>{"SONG_01"});
}

TEST_F(ProjectActions, DeleteRefusesNamesOutsideTheProjectsFolder) {
    fs::create_directories("projects");
    // This folder stands beside projects, exactly where the target ../victim would lead if it were
    // joined to the path unchecked.
    fs::create_directories("victim");
    write_text("victim/keep.txt", "x");
    // Steps to a parent, a backslash and a name of nothing but spaces are refused by the name rule
    // alone, before the disk is looked at.
    for (const char* target : {"../victim", "..", "a\\b", "  "}) {
        m.delete_target = target;
        confirm_delete_project(m);
        EXPECT_EQ(m.status_line, "DELETE ERR: INVALID PROJECT NAME") << target;
    }
    EXPECT_TRUE(fs::exists("victim/keep.txt"));
    EXPECT_TRUE(fs::exists("projects"));
    EXPECT_EQ(m.project.project_name, "CHIP_SYNTH_16");

    // A well-formed name passes the name rule and gets the other message, because no folder of
    // that name exists.
    m.delete_target = "NOPE";
    confirm_delete_project(m);
    EXPECT_EQ(m.status_line, "DELETE ERR: PROJECT NOT FOUND: NOPE");
}

TEST_F(ProjectActions, ProjectNamesBecomeFolderNamesOnlyThroughTheFolderRule) {
    // The two dots and the slash occur twice, and these six characters become six underscores. The
    // result is one plain folder name inside projects.
    m.project.project_name = "../../escape";
    save_project(m);
    EXPECT_TRUE(fs::exists("projects/______escape/song.kmb")) << m.status_line;
    EXPECT_FALSE(fs::exists("../escape"));
}

TEST_F(ProjectActions, ExportSavesThenWritesTheMixStemsAndMidiFile) {
    // The fastest tempo and one tick per step keep the render short.
    m.project.project_params[PARAM_TEMPO_INTEGER] = 0xFF;
    m.project.project_params[PARAM_GROOVE_EVEN] = 1;
    m.project.project_params[PARAM_GROOVE_ODD] = 1;
    // The tempo is stored both as parameters and as BPM, so it is worked out again here to keep
    // the two in agreement.
    m.project.bpm = tempo_from_params(m.project.project_params);
    // A note is rendered only if the whole path leads to it: song cell to chain 0, chain row to
    // phrase 0, and a filled first step in that phrase.
    m.project.song_chains[0][0] = 0x00;
    m.project.chains[0][0].phrase = 0x00;
    m.project.phrases[0][0] = PhraseStep{0x3C, 0x60, 0x01, FxTriple{}};
    m.cursors[ScreenId::Project].row = PROJECT_ROW_EXPORT;
    m.tap_edit();
    // The tap only starts the export, so the status line first announces it. The result appears
    // once finish_export has run it to its end.
    EXPECT_EQ(m.status_line, "EXPORTING 2 BLOCKS...");
    finish_export(m);
    EXPECT_EQ(m.status_line.rfind("EXPORTED ", 0), 0u) << m.status_line;
    EXPECT_NE(m.status_line.find("master_mix.wav + 16 STEMS + song.mid -> projects/CHIP_SYNTH_16/exports"),
              std::string::npos)
        << m.status_line;
    EXPECT_EQ(m.activity_line, m.status_line);
    EXPECT_TRUE(fs::exists("projects/CHIP_SYNTH_16/song.kmb"));
    EXPECT_TRUE(fs::exists("projects/CHIP_SYNTH_16/exports/master_mix.wav"));
    EXPECT_TRUE(fs::exists("projects/CHIP_SYNTH_16/exports/16_Track16.wav"));
    EXPECT_TRUE(fs::exists("projects/CHIP_SYNTH_16/exports/song.mid"));
    // The export renders apart from live playback, so it must not leave commands in the queue that
    // feeds the running engine.
    EXPECT_TRUE(m.pending_commands.empty());  // the live engine is not touched
}

TEST_F(ProjectActions, ExportErrorsReachTheStatusLine) {
    // A plain file in the place of the folder makes creating it fail, while song.kmb beside it can
    // still be written. The two outcomes then end up in different lines: the error in the status,
    // the save in the activity.
    write_text("projects/CHIP_SYNTH_16/exports", "a file where the exports folder should be");
    const std::string activity = m.activity_line;
    run_offline_export(m);
    finish_export(m);
    EXPECT_EQ(m.status_line.rfind("EXPORT ERR: MKDIR EXPORT ERR: ", 0), 0u) << m.status_line;
    EXPECT_EQ(m.activity_line.rfind("SAVED BUNDLE: ", 0), 0u) << m.activity_line;  // the save still ran
}

// Every file of the project's exports folder, by name.
std::map<std::string, std::vector<uint8_t>> exported_files(const fs::path& exports) {
    // Keyed by file name, so comparing two maps checks that both the set of files and their
    // contents are equal, whatever order the folder is listed in.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(exports))
        files[entry.path().filename().string()] =
            std::get<std::vector<uint8_t>>(read_file_bytes(entry.path()));
    return files;
}

TEST_F(ProjectActions, BackgroundExportOfTwoBlocksEqualsTheForegroundOneSampleForSample) {
    m.project.project_params[PARAM_GROOVE_EVEN] = 1;
    m.project.project_params[PARAM_GROOVE_ODD] = 1;
    m.project.song_chains[0][0] = 0x00;
    m.project.chains[0][0].phrase = 0x00;
    m.project.phrases[0][0] = PhraseStep{0x3C, 0x60, 0x01, FxTriple{}};
    run_offline_export(m);  // W and the export row
    finish_export(m);
    ASSERT_EQ(m.status_line.rfind("EXPORTED ", 0), 0u) << m.status_line;
    // Read into memory now, because the second export writes to the same folder and replaces these
    // files.
    const auto window = exported_files("projects/CHIP_SYNTH_16/exports");
    // The master mix, 16 stems and the MIDI file make 18.
    ASSERT_EQ(window.size(), 18u);

    ExportControl control;
    export_in_foreground(m, ExportRequest{false, 2}, control);  // kilnmoth --export --blocks 2
    ASSERT_EQ(m.status_line.rfind("EXPORTED ", 0), 0u) << m.status_line;
    EXPECT_TRUE(exported_files("projects/CHIP_SYNTH_16/exports") == window);
}

TEST_F(ProjectActions, OneExportRunsAtATimeAndCancellingLeavesNoFile) {
    // A slow song: 30 BPM and 255 ticks a step give about six minutes of audio.
    m.project.bpm = 30.0f;
    m.project.project_params[PARAM_GROOVE_EVEN] = 0xFF;
    m.project.project_params[PARAM_GROOVE_ODD] = 0xFF;
    m.project.song_chains[0][0] = 0x00;
    m.project.chains[0][0].phrase = 0x00;
    m.project.phrases[0][0] = PhraseStep{0x3C, 0x60, 0x01, FxTriple{}};
    run_song_export(m);  // Ctrl+W
    EXPECT_EQ(m.status_line, "EXPORTING THE WHOLE SONG...");
    // This check and the next hold only while the export is still running, and the long song
    // leaves ample time for them.
    EXPECT_TRUE(export_percent(m).has_value());
    EXPECT_TRUE(poll_export(m));  // still running: the header shows its progress

    // The second request is turned down and the first goes on, so two exports never write to the
    // same project folder at once.
    run_offline_export(m);
    EXPECT_EQ(m.status_line, "EXPORT BUSY: WAIT FOR THE RUNNING EXPORT");

    // Once this returns, the export is over: no progress is reported, polling says nothing is
    // running, and the folder can be inspected without files still appearing in it.
    cancel_export(m);
    EXPECT_FALSE(export_percent(m).has_value());
    EXPECT_FALSE(poll_export(m));
    // No "exports" was made, and no staging folder is left beside where it would be.
    EXPECT_FALSE(fs::exists("projects/CHIP_SYNTH_16/exports"));
    for (const auto& e : fs::directory_iterator("projects/CHIP_SYNTH_16"))
        EXPECT_FALSE(e.path().filename().string().starts_with(".exports-")) << e.path();
    EXPECT_TRUE(fs::exists("projects/CHIP_SYNTH_16/song.kmb"));  // it saved before it started
}

TEST_F(ProjectActions, DemoResetKeepsNameAndTempoAndKeepsTheEditedSongAsABackup) {
    m.project.project_name = "MYSONG";
    // 0x64 is 100, in agreement with the tempo below. These two and the name must survive the
    // reset, whereas the other edits here are markers that must disappear.
    m.project.project_params[0] = 0x64;
    m.project.bpm = 100.0f;
    m.project.phrases[0x40][0].note = 0x41;
    m.project.theme.rgb[0] = {1, 2, 3};
    m.selected_pad = 7;
    m.instrument_message = "X";
    m.cursors[ScreenId::Project].row = 10;
    m.clear_cell();  // Backspace on CREATE NEW PROJECT

    EXPECT_EQ(m.project.project_name, "MYSONG");
    EXPECT_EQ(m.project.bpm, 100.0f);
    EXPECT_EQ(m.project.project_params[0], 0x64);
    EXPECT_EQ(m.project.phrases[0x40][0], PhraseStep{});
    EXPECT_EQ(m.project.theme, ThemePalette{});
    // The fourth track plays chain 3, which shows that the demo song was put in place and not a
    // blank project.
    EXPECT_EQ(m.project.song_chains[0][3], 0x03);
    EXPECT_EQ(m.selected_pad, 0);
    EXPECT_TRUE(m.instrument_message.empty());
    EXPECT_EQ(m.status_line, "RESET TO DEFAULT 4-TRACK GROOVE & SAVED BUNDLE");
    EXPECT_EQ(m.activity_line, "PREVIOUS SONG KEPT IN projects/MYSONG/backups/");
    EXPECT_EQ(load_saved("MYSONG").project_name, "MYSONG");
    // The saved file already holds the demo, so the edited song can be found only in the backup.
    EXPECT_EQ(load_saved("MYSONG").phrases[0x40][0].note, std::nullopt);
    EXPECT_EQ(m.project_list, std::vector<std::string>{"MYSONG"});  // no extra project appears

    // The song as it was, never saved before, is the folder's backup.
    const std::vector<ProjectBinaryBundle> kept = backups_of("MYSONG");
    // The backup holds the edited song, not the demo that replaced it, although that song had
    // never been saved by the user.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].phrases[0x40][0].note, 0x41);
    EXPECT_EQ(kept[0].theme.rgb[0], (Rgb{1, 2, 3}));

    // A second reset changes nothing more, so it keeps no further copy; an edit makes the next one.
    m.clear_cell();
    EXPECT_EQ(backups_of("MYSONG").size(), 1u);
    // The edit makes the song differ from the saved demo again, so the next reset has something
    // worth keeping.
    m.project.phrases[0x41][0].note = 0x42;
    reset_default_project(m);
    const std::vector<ProjectBinaryBundle> now = backups_of("MYSONG");
    // A folder is listed in no particular order, so the newest backup is searched for by its
    // content and not by its position.
    EXPECT_TRUE(std::any_of(now.begin(), now.end(),
                            [](const ProjectBinaryBundle& b) { return b.phrases[0x41][0].note == 0x42; }));
}

TEST_F(ProjectActions, DemoResetStopsWhenTheSongCannotBeKept) {
    m.project.phrases[0x40][0].note = 0x41;
    // A plain file named projects makes every folder below it impossible, so the edited song
    // cannot be stored and the reset has to stop before it replaces anything.
    write_text("projects", "a file where the projects folder should be");
    const ProjectData before = m.project;
    reset_default_project(m);
    EXPECT_EQ(m.status_line.rfind("SAVE ERR: MKDIR ERR: ", 0), 0u) << m.status_line;
    EXPECT_EQ(m.project, before);
}

TEST_F(ProjectActions, DemoResetThatCannotSaveSaysSo) {
    m.cursors[ScreenId::Project].row = 10;
    m.clear_cell();  // now the song is the demo: nothing needs keeping before the next reset
    ASSERT_EQ(m.status_line, "RESET TO DEFAULT 4-TRACK GROOVE & SAVED BUNDLE");
    // The folder left by the first reset has to go before the obstacle is put in its place.
    fs::remove_all("projects");
    block_save_of_current();
    // Unlike in the test above, the song is already the demo, so the reset goes ahead and only the
    // final save fails. The model therefore holds the demo, and the activity line says that it is
    // not on disk.
    reset_default_project(m);
    EXPECT_EQ(m.status_line.rfind("SAVE ERR: MKDIR ERR: ", 0), 0u) << m.status_line;
    EXPECT_EQ(m.project.song_chains[0][0], 0x00);
    EXPECT_EQ(m.activity_line, "RESET TO DEFAULT 4-TRACK GROOVE (NOT SAVED)");
}

TEST_F(ProjectActions, DemoResetQueuesAFreshFullSync) {
    // A leftover command from the old song. The reset must empty the queue before it adds the full
    // sync, which begins with the tempo; otherwise the engine would act on a note of a song that
    // is gone.
    m.pending_commands.push_back(cmd::NoteOff{3});
    reset_default_project(m);
    ASSERT_FALSE(m.pending_commands.empty());
    EXPECT_TRUE(std::holds_alternative<cmd::SetTempo>(m.pending_commands.front()));
    EXPECT_EQ(testing::last_command<cmd::NoteOff>(m), nullptr);
}

}  // namespace
}  // namespace kilnmoth
