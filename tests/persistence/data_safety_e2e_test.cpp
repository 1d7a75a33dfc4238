// End to end: the real `kilnmoth --export` never writes over a user's work. Each test builds a
// working directory as a user would leave it, runs the binary and compares what is on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "persistence/file_io.h"
#include "persistence/kilnmoth_process.h"
#include "persistence/song_file_codec.h"
#include "platform/folder_lock.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::snapshot_tree;

// Each test gets its own temporary directory, already used once by the constructor's run. A
// typical test edits files under work, takes a snapshot of work, runs the binary and expects an
// equal snapshot afterwards, so all preparation has to come before the snapshot.
class DataSafety : public ::testing::Test {
  protected:
    // The members declared below are initialised before this body runs, so work is already set.
    // EXPECT is used because a gtest ASSERT cannot return out of a constructor; the test body
    // therefore still runs after a failure here.
    DataSafety() {
        fs::create_directories(work);
        const CommandRun first = run({"--export"});  // first start: the demo saved and exported
        EXPECT_EQ(first.exit_code, 0) << first.err;
    }

    CommandRun run(const std::vector<std::string>& args) {
        return testing::run_kilnmoth(work, outside.path(), args, 60);
    }

    fs::path project(const std::string& name) const { return work / "projects" / name; }

    // Edits the song saved in a project folder and saves it back there (state file included), as a
    // user's session would; returns the saved bytes.
    std::vector<uint8_t> edit_song(const std::string& folder, uint8_t note) {
        // The save call gets the projects directory rather than the folder, so the folder it
        // writes to follows from the loaded model. The edit touches only row 0 of phrase 0x20, the
        // note that the copy test reads back.
        TrackerModel m;
        EXPECT_TRUE(load_project_folder(m, project(folder)).ok);
        m.project.phrases[0x20][0].note = note;
        EXPECT_TRUE(save_project_bundle(m, work / "projects", work / "state.toml").ok);
        return song_bytes(folder);
    }

    // A read error gives an empty vector instead of a test failure, so an unreadable song shows up
    // when the caller compares or decodes the bytes.
    std::vector<uint8_t> song_bytes(const std::string& folder) const {
        auto bytes = read_file_bytes(project(folder) / "song.kmb");
        return std::holds_alternative<std::vector<uint8_t>>(bytes) ? std::get<std::vector<uint8_t>>(bytes)
                                                                   : std::vector<uint8_t>{};
    }

    // Rewrites one line of the state file.
    void set_state_line(const std::string& key, const std::string& value) {
        std::string text = testing::text_of(work / "state.toml");
        // Group 1 is the start of the text or the newline before the key, and $1 puts it back. The
        // key is used as a regex and the value as a replacement format, so neither may hold
        // special characters such as $. A string value must bring its own TOML quotes; an absent
        // key leaves the text as it was.
        text = std::regex_replace(text, std::regex("(^|\n)" + key + " = [^\n]*"), "$1" + key + " = " + value);
        ASSERT_FALSE(write_file_replacing(work / "state.toml", text));
    }

    // Must stay declared before work, whose initialiser calls outside.path().
    TempDir outside;
    fs::path work = outside.path() / "work";
};

TEST_F(DataSafety, ExportThatCannotRestoreTheLastProjectWritesNothingAndFails) {
    edit_song("CHIP_SYNTH_16", 0x40);
    // A quoted string in this field is what makes the state file fail to parse, as the expected
    // message shows.
    set_state_line("active_track", "\"x\"");
    fs::remove_all(work / "samples");  // not even the built-in bank comes back
    // With the old exports gone, an export made after the fallback would add paths to the tree,
    // not just rewrite existing files.
    fs::remove_all(project("CHIP_SYNTH_16") / "exports");
    const auto before = snapshot_tree(work);

    const CommandRun r = run({"--export"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(r.err.starts_with("RESTORE FALLBACK (PARSE STATE.TOML ERR: ")) << r.err;
    EXPECT_EQ(snapshot_tree(work), before);
}

TEST_F(DataSafety, RestoringACopiedFolderSavesIntoTheCopyNotTheOriginal) {
    edit_song("CHIP_SYNTH_16", 0x40);
    // Copied between the two edits, so the copy holds note 0x40 while the original moves on to
    // 0x41. The note then tells which folder's song was loaded and saved.
    fs::copy(project("CHIP_SYNTH_16"), project("BACKUP_COPY"), fs::copy_options::recursive);
    const std::vector<uint8_t> newer = edit_song("CHIP_SYNTH_16", 0x41);  // work goes on in the original
    // Has to follow the last edit_song, which saves the state file as well.
    set_state_line("last_project_dir", "\"projects/BACKUP_COPY\"");

    const CommandRun r = run({"--export"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("-> projects/BACKUP_COPY/exports"), std::string::npos) << r.out;
    EXPECT_EQ(song_bytes("CHIP_SYNTH_16"), newer);
    const auto copy = decode_song_file(song_bytes("BACKUP_COPY"));
    ASSERT_TRUE(std::holds_alternative<ProjectBinaryBundle>(copy));
    EXPECT_EQ(std::get<ProjectBinaryBundle>(copy).project_name, "BACKUP_COPY");
    EXPECT_EQ(std::get<ProjectBinaryBundle>(copy).phrases[0x20][0].note, 0x40);
    EXPECT_NE(testing::text_of(work / "state.toml").find("last_project_dir = \"projects/BACKUP_COPY\""),
              std::string::npos);
}

// A song file that is not a plain file, or is absurdly large, is refused at once with a clear
// reason: it neither hangs start-up nor eats memory.
TEST_F(DataSafety, SongFilesThatAreNotPlainFilesOrTooLargeAreRefused) {
    set_state_line("last_project_dir", "\"projects/ODD\"");
    const fs::path song = project("ODD") / "song.kmb";
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. An ASSERT inside one
        // leaves only the lambda, not the test.
        void (*make)(const fs::path&);
        const char* reason;
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
        {"65 MiB",
         [](const fs::path& p) {
             ASSERT_FALSE(write_file_replacing(p, std::string_view("x")));
             // Growing a one-byte file avoids writing the data out: 65 << 20 is 68157440 bytes,
             // just above the 64 MiB limit of 67108864.
             fs::resize_file(p, uint64_t{65} << 20);
         },
         "the limit is 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's entry. For the symlink, remove_all deletes the link itself
        // and not its target.
        fs::remove_all(project("ODD"));
        fs::create_directories(project("ODD"));
        c.make(song);
        // The lock files are the program's own, made once by the first run in a folder.
        std::ofstream(work / FOLDER_LOCK_FILE_NAME).flush();
        // Both lock files must exist before the snapshot, or their creation by the program would
        // count as a change.
        std::ofstream(project("ODD") / FOLDER_LOCK_FILE_NAME).flush();
        const auto before = snapshot_tree(work);

        const CommandRun restore = run({"--export"});
        EXPECT_EQ(restore.exit_code, 1);
        EXPECT_TRUE(restore.err.starts_with("RESTORE FALLBACK (READ SONG.KMB ERR: ")) << restore.err;
        EXPECT_NE(restore.err.find(c.reason), std::string::npos) << restore.err;

        // The same song is now reached by naming its folder instead of through the state file: the
        // prefix differs, the reason must not. The snapshot check after it covers both runs.
        const CommandRun folder = run({"--export", "projects/ODD"});
        EXPECT_EQ(folder.exit_code, 1);
        EXPECT_TRUE(folder.err.starts_with("LOAD ERR: READ SONG.KMB ERR: ")) << folder.err;
        EXPECT_NE(folder.err.find(c.reason), std::string::npos) << folder.err;
        EXPECT_EQ(snapshot_tree(work), before);
    }
}

TEST_F(DataSafety, ExportOfAFolderLeavesEverythingButItsExportsAlone) {
    const std::vector<uint8_t> song = edit_song("CHIP_SYNTH_16", 0x40);
    fs::remove(work / "state.toml");
    fs::remove_all(work / "samples");
    fs::remove_all(project("CHIP_SYNTH_16") / "exports");
    const auto before = snapshot_tree(work);

    const CommandRun r = run({"--export", "projects/CHIP_SYNTH_16"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("EXPORTED ")) << r.out;
    EXPECT_TRUE(r.out.ends_with(" -> projects/CHIP_SYNTH_16/exports\n")) << r.out;
    const fs::path exports = project("CHIP_SYNTH_16") / "exports";
    // Eighteen files: the master mix, sixteen stems and song.mid.
    EXPECT_EQ(std::distance(fs::directory_iterator(exports), fs::directory_iterator()), 18);
    // The exports are the one permitted change, so they are removed before the trees are compared.
    fs::remove_all(exports);
    EXPECT_EQ(snapshot_tree(work), before);  // no state file, bank, backup or re-saved song

    const CommandRun missing = run({"--export", "projects/NOT_THERE"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_TRUE(missing.out.empty());
    EXPECT_TRUE(missing.err.starts_with("LOAD ERR: READ SONG.KMB ERR: ")) << missing.err;
    // The first newline must be the last character. An empty text would also pass, since both
    // sides become npos, but the prefix check above rules that out.
    EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1) << "one line";
    EXPECT_EQ(snapshot_tree(work), before);
}

TEST_F(DataSafety, UnknownOrExtraArgumentsShowTheUsageAndWriteNothing) {
    const auto before = snapshot_tree(work);
    // Bad arguments exit with 2, apart from the 1 of a failed load or export, and print the usage
    // on stderr; --help below prints to stdout and exits with 0.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--export", "--song", "a", "b"},
          std::vector<std::string>{"--export", "a", "b"}, std::vector<std::string>{"--bogus"}}) {
        const CommandRun r = run(args);
        EXPECT_EQ(r.exit_code, 2) << args[1];
        EXPECT_NE(r.err.find("Usage: kilnmoth"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_EQ(snapshot_tree(work), before);
    const CommandRun help = run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("[PROJECT_FOLDER]"), std::string::npos);
}

}  // namespace
}  // namespace kilnmoth
