// End to end: two runs of the real binary on one folder. The second one refuses with a message and a
// non-zero exit, and changes no file; the first one finishes as if it had been alone. The first run
// is stopped (SIGSTOP) while it holds its lock, so the refusal does not depend on timing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "persistence/kilnmoth_process.h"
#include "platform/folder_lock.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::TempDir;
using namespace std::chrono_literals;

// A first run, held still as soon as it holds the lock of `locked` (long enough: 32 blocks).
class HeldRun {
  public:
    HeldRun(const fs::path& work, const fs::path& log, const fs::path& locked, std::vector<std::string> args)
        : log_(log) {
        args.insert(args.end(), {"--blocks", "32"});
        pid_ = testing::spawn_kilnmoth(work, log, args);
        for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
            if (folder_lock_held_elsewhere(locked)) {
                ::kill(pid_, SIGSTOP);
                held_ = true;
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
    }
    ~HeldRun() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::kill(pid_, SIGCONT);
            testing::wait_for_exit(pid_);
        }
    }
    bool held() const { return held_; }
    // Lets it go on and returns its exit code.
    int finish() {
        ::kill(pid_, SIGCONT);
        const int code = testing::wait_for_exit(std::exchange(pid_, -1));
        return code;
    }
    std::string log() const { return testing::text_of(log_); }

  private:
    fs::path log_;
    pid_t pid_ = -1;
    bool held_ = false;
};

struct Case {
    const char* label;
    std::vector<std::string> first;   // arguments of the run that holds the folder
    std::vector<std::string> second;  // arguments of the run that must refuse
    const char* locked;               // the folder the first one holds, under the working folder
    const char* message;              // what the refusal says
};

class TwoRunsOnOneFolder : public ::testing::TestWithParam<Case> {};

TEST_P(TwoRunsOnOneFolder, TheSecondRefusesAndChangesNothing) {
    const Case& c = GetParam();
    TempDir outside;
    const fs::path work = outside.path() / "work";
    fs::create_directories(work);
    // A working folder with a saved project to export.
    ASSERT_EQ(testing::run_kilnmoth(work, outside.path() / "setup", {"--export"}).exit_code, 0);

    HeldRun first(work, outside.path() / "first.log", work / c.locked, c.first);
    ASSERT_TRUE(first.held()) << first.log();
    const auto before = testing::snapshot_tree(work);

    const auto started = std::chrono::steady_clock::now();
    const CommandRun second = testing::run_kilnmoth(work, outside.path() / "second", c.second);
    EXPECT_NE(second.exit_code, 0);
    EXPECT_NE(second.err.find(c.message), std::string::npos) << second.err;
    EXPECT_TRUE(second.out.empty()) << second.out;
    // A headless run waits a few seconds for the folder before it refuses.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_EQ(testing::snapshot_tree(work), before);

    EXPECT_EQ(first.finish(), 0) << first.log();
    EXPECT_NE(first.log().find("EXPORTED "), std::string::npos) << first.log();
}

INSTANTIATE_TEST_SUITE_P(
    ExportAndExport, TwoRunsOnOneFolder,
    ::testing::Values(Case{"working_folder", {"--export"}, {"--export"}, ".", "KILNMOTH IS ALREADY OPEN IN "},
                      Case{"project_folder",
                           {"--export", "projects/CHIP_SYNTH_16"},
                           {"--export", "projects/CHIP_SYNTH_16"},
                           "projects/CHIP_SYNTH_16",
                           "EXPORT ERR: PROJECT IN USE: projects/CHIP_SYNTH_16"},
                      // The working folder's run writes the project too: it holds the project's lock as well.
                      Case{"working_then_project",
                           {"--export"},
                           {"--export", "projects/CHIP_SYNTH_16"},
                           "projects/CHIP_SYNTH_16",
                           "EXPORT ERR: PROJECT IN USE: projects/CHIP_SYNTH_16"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

// Exports of different projects lock only their own folders and run side by side.
TEST(TwoRunsOnTwoProjects, RunSideBySide) {
    TempDir outside;
    const fs::path work = outside.path() / "work";
    fs::create_directories(work);
    ASSERT_EQ(testing::run_kilnmoth(work, outside.path() / "setup", {"--export"}).exit_code, 0);
    fs::copy(work / "projects" / "CHIP_SYNTH_16", work / "projects" / "OTHER", fs::copy_options::recursive);

    HeldRun first(work, outside.path() / "first.log", work / "projects" / "CHIP_SYNTH_16",
                  {"--export", "projects/CHIP_SYNTH_16"});
    ASSERT_TRUE(first.held()) << first.log();
    const CommandRun second =
        testing::run_kilnmoth(work, outside.path() / "second", {"--export", "projects/OTHER"});
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_TRUE(fs::exists(work / "projects" / "OTHER" / "exports" / "master_mix.wav"));
    EXPECT_EQ(first.finish(), 0) << first.log();
}

}  // namespace
}  // namespace kilnmoth
