/*
 * Checks how a start of the program chooses between restoring the saved project and falling back
 * to the demo, and what it leaves on disk. Each test arranges files under relative paths in the
 * fixture's working folder, starts a model, then compares the status line, the project and the
 * files. A start that finds nothing to restore saves the demo itself, so several tests use a first
 * start to create the files that a later one reads. load_or_default hands back a model in each
 * case, while load_or_refuse may return the error text instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "persistence/file_io.h"
#include "state/default_arrangement.h"
#include "state/project_actions.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"
#include "temp_working_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

using LoadOrDefault = testing::TempWorkingDirTest;

// The expected project is built in memory by the same arrangement writer, so comparisons with it
// do not depend on any file.
ProjectData demo_project() {
    ProjectData p;
    write_default_arrangement(p);
    return p;
}

TEST_F(LoadOrDefault, FirstStartInAnEmptyFolderSavesTheDemo) {
    TrackerModel m = TrackerModel::load_or_default({});

    EXPECT_TRUE(fs::exists("projects/CHIP_SYNTH_16/song.kmb"));
    EXPECT_TRUE(fs::exists("projects/CHIP_SYNTH_16/project.json"));
    EXPECT_TRUE(fs::exists("state.toml"));
    EXPECT_TRUE(fs::exists("samples/drum_break_128.wav"));
    EXPECT_EQ(m.status_line, "INITIALIZED projects/CHIP_SYNTH_16/ (song.kmb + project.json + state.toml)");
    EXPECT_EQ(m.project, demo_project());
    EXPECT_EQ(m.active_screen, ScreenId::Song);
    EXPECT_EQ(m.project_list, std::vector<std::string>{"CHIP_SYNTH_16"});

    // The built-in bank fills slots 0..3, each waiting for its upload in slot order.
    EXPECT_EQ(m.sample_bank[0].name, "drum_break_128.wav");
    // Only queued here: the start leaves the uploads pending for someone else to take.
    EXPECT_EQ(m.pending_uploads, (std::vector<uint8_t>{0, 1, 2, 3}));
    // The demo's full sync is queued: empty chains above 0F and phrases above 0F are not sent.
    ASSERT_FALSE(m.pending_commands.empty());
    EXPECT_TRUE(std::holds_alternative<cmd::SetTempo>(m.pending_commands.front()));

    // The devices are the shell's: the model reads none, and no Steam Input sets its glyphs.
    EXPECT_FALSE(m.devices.mic.has_value());
    EXPECT_FALSE(m.devices.midi.has_value());
    EXPECT_FALSE(m.glyph_profile.has_value());
}

TEST_F(LoadOrDefault, NextStartRestoresTheSavedProjectAndScreen) {
    {
        // The first model lives in its own scope and is gone before the second start, so whatever
        // the second one shows must have come from disk.
        TrackerModel first = TrackerModel::load_or_default({});
        first.project.phrases[0x30][2].note = 0x51;
        first.active_screen = ScreenId::Phrase;
        first.active_phrase = 0x30;
        save_project(first);
    }
    TrackerModel m = TrackerModel::load_or_default({});
    EXPECT_EQ(m.project.phrases[0x30][2].note, 0x51);
    EXPECT_EQ(m.active_screen, ScreenId::Phrase);
    EXPECT_EQ(m.active_phrase, 0x30);
    // rfind with position 0 can match only at the very start, so this is a prefix test; the text
    // after FROM is left open.
    EXPECT_EQ(m.status_line.rfind("RESTORED CHIP_SYNTH_16 FROM ", 0), 0u) << m.status_line;
    EXPECT_NE(m.status_line.find("(SCREEN: PHRASE)"), std::string::npos);
}

TEST_F(LoadOrDefault, ABrokenStateFileFallsBackToTheDemoAndSavesIt) {
    write_text("state.toml", "last_project_dir = 'projects/X'\n");
    TrackerModel m = TrackerModel::load_or_default({});
    EXPECT_EQ(m.status_line.rfind("RESTORE FALLBACK (PARSE STATE.TOML ERR: ", 0), 0u) << m.status_line;
    // No project folder exists yet, so the demo keeps its plain name without a number.
    EXPECT_TRUE(m.status_line.ends_with("): DEMO SAVED AS projects/CHIP_SYNTH_16/")) << m.status_line;
    EXPECT_EQ(m.project, demo_project());
    // The fallback has replaced the broken state file, so even the start that refuses to fall back
    // now succeeds.
    EXPECT_TRUE(std::holds_alternative<TrackerModel>(TrackerModel::load_or_refuse({})));  // restorable now
}

TEST_F(LoadOrDefault, AStateFileNamingAMissingProjectKeepsTheDemo) {
    { TrackerModel first = TrackerModel::load_or_default({}); }
    // state.toml stays and still parses, so the start gets as far as reading the song and fails
    // there, with a different message from a broken state file.
    fs::remove_all("projects");
    TrackerModel m = TrackerModel::load_or_default({});
    EXPECT_EQ(m.status_line.rfind("RESTORE FALLBACK (READ SONG.KMB ERR: ", 0), 0u) << m.status_line;
    EXPECT_EQ(m.project, demo_project());
}

TEST_F(LoadOrDefault, AFirstSaveThatFailsIsNotReportedAsInitialized) {
    // A regular file of this name makes it impossible to create the folder, so the demo's save
    // fails while the demo itself stays loaded.
    write_text("projects", "a file where the projects folder should be");
    TrackerModel m = TrackerModel::load_or_default({});
    EXPECT_EQ(m.status_line.rfind("SAVE ERR: MKDIR ERR: ", 0), 0u) << m.status_line;
    EXPECT_EQ(m.project, demo_project());
    // Without a saved project there must be no state file either, or the next start would be
    // pointed at a song that was not written.
    EXPECT_FALSE(fs::exists("state.toml"));
}

// A start with nothing to restore (an empty or broken state file, or none) saves the demo under a
// name no folder has yet: the user's project of the demo's name is never written over, not even
// into its backups.
TEST_F(LoadOrDefault, AStartThatFallsBackNeverWritesOverAProject) {
    struct Case {
        const char* label;
        std::optional<std::string> state_file;  // none: the file is gone
        const char* status_start;
    };
    // An empty state file counts as a parse error; only a missing one is treated as a first start.
    const Case cases[] = {
        {"empty", "", "RESTORE FALLBACK (PARSE STATE.TOML ERR: "},
        {"broken", "not toml at all = = =", "RESTORE FALLBACK (PARSE STATE.TOML ERR: "},
        {"missing", std::nullopt, "INITIALIZED "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Frees the plain demo name for each case. A state file left by the previous case now
        // names a removed folder, so the next start falls back and saves under CHIP_SYNTH_16
        // again.
        fs::remove_all("projects");
        {
            TrackerModel first = TrackerModel::load_or_default({});
            first.project.phrases[0x30][2].note = 0x51;
            save_project(first);
        }
        const auto users_song = read_file_bytes("projects/CHIP_SYNTH_16/song.kmb");
        // Clears any backups made by the setup's own saves, so that a backups folder found at the
        // end can only come from a later write to this project.
        fs::remove_all("projects/CHIP_SYNTH_16/backups");
        // Two rounds: the first fallback takes _2, and the second must pass over both existing
        // folders to reach _3.
        for (const char* expected : {"CHIP_SYNTH_16_2", "CHIP_SYNTH_16_3"}) {
            // Set up again in each round, because the fallback before it saved a valid state file.
            if (c.state_file)
                write_text("state.toml", *c.state_file);
            else
                fs::remove("state.toml");
            TrackerModel m = TrackerModel::load_or_default({});
            EXPECT_EQ(m.status_line.rfind(c.status_start, 0), 0u) << m.status_line;
            EXPECT_NE(m.status_line.find(std::string("projects/") + expected + "/"), std::string::npos)
                << m.status_line;
            // The project itself carries the numbered name, so the later save goes to the new
            // folder and not to the user's.
            EXPECT_EQ(m.project.project_name, expected);
            save_project(m);  // what closing the window does
            EXPECT_TRUE(fs::exists(std::string("projects/") + expected + "/song.kmb"));
        }
        EXPECT_EQ(read_file_bytes("projects/CHIP_SYNTH_16/song.kmb"), users_song);
        EXPECT_FALSE(fs::exists("projects/CHIP_SYNTH_16/backups"));
    }
}

TEST_F(LoadOrDefault, StartUpThatMustNotFallBackRefusesBeforeWritingAnything) {
    write_text("state.toml", "last_project_dir = 'projects/X'\n");
    auto refused = TrackerModel::load_or_refuse({});
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused).rfind("RESTORE FALLBACK (PARSE STATE.TOML ERR: ", 0), 0u);
    // The refusal must come before the sample files and the demo are written, both of which
    // load_or_default would create here.
    EXPECT_FALSE(fs::exists("samples"));
    EXPECT_FALSE(fs::exists("projects"));

    // Without a state file it starts up as the window does.
    fs::remove("state.toml");
    auto started = TrackerModel::load_or_refuse({});
    ASSERT_TRUE(std::holds_alternative<TrackerModel>(started));
    EXPECT_EQ(std::get<TrackerModel>(started).status_line.rfind("INITIALIZED ", 0), 0u);
    EXPECT_TRUE(std::holds_alternative<TrackerModel>(TrackerModel::load_or_refuse({})));  // restored now
}

}  // namespace
}  // namespace kilnmoth
