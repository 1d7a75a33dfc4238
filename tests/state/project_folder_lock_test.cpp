// One writer per project folder, inside the model: a model that takes locks claims the folder it
// writes, and refuses to save, load or delete a project that another writer holds, changing no file.
// flock treats two opens in one process as two holders, so a lock taken here stands for the other
// program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "persistence/project_folder_claim.h"
#include "platform/folder_lock.h"
#include "state/project_actions.h"
#include "state/tracker_model.h"
#include "support/temp_dir.h"
#include "temp_working_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

std::map<std::string, fs::file_time_type> files_under(const fs::path& root) {
    std::map<std::string, fs::file_time_type> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[e.path().string()] = e.last_write_time();
    return files;
}

FolderLock take(const fs::path& folder) {
    auto acquired = FolderLock::acquire(folder);
    EXPECT_TRUE(std::holds_alternative<FolderLock>(acquired)) << folder;
    return std::move(std::get<FolderLock>(acquired));
}

class ProjectFolderLock : public testing::TempWorkingDirTest {
  protected:
    static TrackerModel locking_model() {
        return TrackerModel::load_or_default(std::chrono::milliseconds{0});
    }
};

TEST_F(ProjectFolderLock, TheModelHoldsItsProjectAndMovesTheLockWithIt) {
    TrackerModel m = locking_model();
    ASSERT_EQ(m.status_line.rfind("INITIALIZED ", 0), 0u) << m.status_line;
    EXPECT_TRUE(folder_lock_held_elsewhere("projects/CHIP_SYNTH_16"));

    m.project.project_name = "SECOND";
    save_project(m);
    ASSERT_EQ(m.status_line.rfind("SAVED BUNDLE: ", 0), 0u) << m.status_line;
    EXPECT_TRUE(folder_lock_held_elsewhere("projects/SECOND"));
    EXPECT_FALSE(folder_lock_held_elsewhere("projects/CHIP_SYNTH_16"));
}

TEST_F(ProjectFolderLock, AProjectAnotherWriterHoldsIsNeitherSavedLoadedNorDeleted) {
    {
        TrackerModel first = locking_model();
        first.project.project_name = "BUSY";
        save_project(first);
        ASSERT_EQ(first.status_line.rfind("SAVED BUNDLE: ", 0), 0u) << first.status_line;
        first.project.project_name = "CHIP_SYNTH_16";
        save_project(first);  // the next start opens this one
    }
    TrackerModel m = locking_model();
    const FolderLock other = take("projects/BUSY");
    const auto before = files_under(".");

    m.project.bpm = 99.0f;
    m.project.project_name = "BUSY";
    save_project(m);
    EXPECT_EQ(m.status_line, "SAVE ERR: PROJECT IN USE: projects/BUSY");

    m.project.project_name = "CHIP_SYNTH_16";
    refresh_project_list(m);
    m.project_list_index = 0;  // "BUSY"
    ASSERT_EQ(m.project_list.front(), "BUSY");
    load_selected_project(m);
    EXPECT_EQ(m.status_line, "LOAD ERR: PROJECT IN USE: projects/BUSY");
    EXPECT_EQ(m.project.bpm, 99.0f);  // the model is as it was

    m.delete_target = "BUSY";
    confirm_delete_project(m);
    EXPECT_EQ(m.status_line, "DELETE ERR: PROJECT IN USE: projects/BUSY");
    EXPECT_EQ(files_under("."), before);
}

// A copy of a model is a copy of its records: it holds no folder, and it cannot write, load or
// delete the one the original holds. Assigning a copy over the original gives the lock up.
TEST_F(ProjectFolderLock, ACopiedModelCannotWriteTheFolderTheOriginalHolds) {
    TrackerModel original = locking_model();
    ASSERT_EQ(original.status_line.rfind("INITIALIZED ", 0), 0u) << original.status_line;
    const auto before = files_under(".");

    TrackerModel copy = original;
    copy.project.bpm = 99.0f;
    save_project(copy);
    EXPECT_EQ(copy.status_line, "SAVE ERR: PROJECT IN USE: projects/CHIP_SYNTH_16");
    copy.project_list_index = 0;
    ASSERT_EQ(copy.project_list.front(), "CHIP_SYNTH_16");
    load_selected_project(copy);
    EXPECT_EQ(copy.status_line, "LOAD ERR: PROJECT IN USE: projects/CHIP_SYNTH_16");
    copy.delete_target = "CHIP_SYNTH_16";
    confirm_delete_project(copy);
    EXPECT_EQ(copy.status_line, "DELETE ERR: PROJECT IN USE: projects/CHIP_SYNTH_16");
    EXPECT_EQ(files_under("."), before);

    // The original still writes it; once it gives the folder up, the copy may take it.
    save_project(original);
    EXPECT_EQ(original.status_line.rfind("SAVED BUNDLE: ", 0), 0u) << original.status_line;
    original = copy;
    EXPECT_FALSE(folder_lock_held_elsewhere("projects/CHIP_SYNTH_16"));
    save_project(copy);
    EXPECT_EQ(copy.status_line.rfind("SAVED BUNDLE: ", 0), 0u) << copy.status_line;
    EXPECT_TRUE(folder_lock_held_elsewhere("projects/CHIP_SYNTH_16"));
}

// A killed program's temporary files and unfinished export are removed once the folder is held.
TEST_F(ProjectFolderLock, ClaimingAFolderRemovesWhatKilledRunsLeft) {
    write_text("projects/OLD/song.kmb", "x");
    write_text("projects/OLD/.song.kmb.4242-00c0ffee.tmp", "half a song");
    write_text("projects/OLD/samples/.kick.wav.4242-00c0ffee.tmp", "half a sample");
    write_text("projects/OLD/.exports-new-4242-1/master_mix.wav", "half an export");
    ProjectFolderClaim claim;
    ASSERT_FALSE(claim.claim("projects/OLD"));
    EXPECT_TRUE(claim.holds("projects/OLD"));
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator("projects/OLD")) left.push_back(e.path().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"projects/OLD/.kilnmoth.lock", "projects/OLD/samples",
                                              "projects/OLD/song.kmb"}));
}

}  // namespace
}  // namespace kilnmoth
