// A failed save stays in view until a save works: every action that saves records it in
// save_error, messages that come later do not clear it, and only a successful save does. Each
// fixture blocks the save in a way that holds for root too (root ignores permission bits).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "persistence/project_folders.h"
#include "state/export_actions.h"
#include "state/project_actions.h"
#include "state/tracker_model.h"
#include "support/file_size_limit.h"
#include "temp_working_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

constexpr const char* FOLDER = "projects/CHIP_SYNTH_16";

void put_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SaveFailures : public testing::TempWorkingDirTest {
  protected:
    SaveFailures() {
        save_project(m);
        EXPECT_TRUE(m.save_error.empty()) << m.save_error;
        m.project.phrases[0x30][0].note = 0x31;  // an edit, so the next save must keep the old song
    }
    TrackerModel m;
};

struct Blocker {
    const char* what;
    const char* error_start;               // the save's text after "SAVE ERR: "
    std::function<void()> block, unblock;  // around the save, in the working folder
};

// What stands in the save's way, and how it is cleared.
std::vector<Blocker> blockers() {
    return {
        {"a backups folder that is a file",
         "BACKUP KMB ERR: ", [] { put_file(std::string(FOLDER) + "/backups", "x"); },
         [] { fs::remove(std::string(FOLDER) + "/backups"); }},
        {"a project folder that is a file", "MKDIR ERR: ",
         [] {
             fs::rename(FOLDER, "moved_away");
             put_file(FOLDER, "x");
         },
         [] {
             fs::remove(FOLDER);
             fs::rename("moved_away", FOLDER);
         }},
    };
}

TEST_F(SaveFailures, TheErrorStaysThroughOtherMessagesUntilASaveWorks) {
    for (const Blocker& b : blockers()) {
        SCOPED_TRACE(b.what);
        b.block();
        save_project(m);
        const std::string error = m.save_error;
        EXPECT_TRUE(error.starts_with(std::string("SAVE ERR: ") + b.error_start)) << error;
        EXPECT_EQ(m.status_line, error);
        m.undo();  // "UNDO (...)" or "NOTHING TO UNDO" on the status line
        cycle_project_slot(m, 1);
        finish_export(m);
        EXPECT_EQ(m.save_error, error);
        b.unblock();
        save_project(m);
        EXPECT_TRUE(m.save_error.empty()) << m.save_error;
        EXPECT_TRUE(m.status_line.starts_with("SAVED BUNDLE: ")) << m.status_line;
    }
}

// Every action that saves on its way records a failure, whatever it shows next (an export's
// progress, a new project's name, the load's text).
TEST_F(SaveFailures, EveryActionThatSavesRecordsTheFailure) {
    const std::pair<const char*, std::function<void(TrackerModel&)>> actions[] = {
        {"save", [](TrackerModel& t) { save_project(t); }},
        {"export",
         [](TrackerModel& t) {
             run_offline_export(t);
             finish_export(t);
         }},
        {"export on this thread",
         [](TrackerModel& t) {
             ExportControl control;
             export_in_foreground(t, ExportRequest{false, 1}, control);
         }},
        {"demo reset", [](TrackerModel& t) { reset_default_project(t); }},
        {"new project", [](TrackerModel& t) { create_new_project(t); }},
        {"load",
         [](TrackerModel& t) {
             refresh_project_list(t);
             load_selected_project(t);
         }},
    };
    for (const auto& [what, action] : actions) {
        SCOPED_TRACE(what);
        m.save_error.clear();
        {
            const testing::FileSizeLimit full_disk(512);  // no file the save writes fits
            action(m);
        }
        EXPECT_TRUE(m.save_error.starts_with("SAVE ERR: ")) << m.save_error;
    }
}

TEST(SaveFailuresAtStartUp, AFirstStartThatCannotSaveSaysSo) {
    const testing::TempWorkingDir dir;
    put_file("projects", "a file where the projects folder should be");
    const TrackerModel m = TrackerModel::load_or_default({});
    EXPECT_TRUE(m.save_error.starts_with("SAVE ERR: MKDIR ERR: ")) << m.save_error;
    EXPECT_EQ(m.status_line, m.save_error);
}

}  // namespace
}  // namespace kilnmoth
