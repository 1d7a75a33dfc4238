// End to end: `kilnmoth --export` never exits 0 after its save failed. The export itself renders from
// memory and may still work, but the run fails and the error names the file that was not written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "persistence/kilnmoth_process.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;

struct SaveBlock {
    const char* what;
    std::string shell_setup;  // before the program starts
    const char* error_start;  // on stderr
};

TEST(ExportSaveFailures, TheRunFailsAndNamesWhatWasNotSaved) {
    const SaveBlock blocks[] = {
        {"project.json is a folder",
         "rm projects/CHIP_SYNTH_16/project.json && mkdir -p projects/CHIP_SYNTH_16/project.json/in_the_way",
         "SAVE ERR: WRITE JSON ERR: projects/CHIP_SYNTH_16/project.json: "},
        // No file may grow past 4 kB: the song file does not fit (SIGXFSZ ignored, so writes fail).
        {"a full disk", "ulimit -f 8 && trap '' XFSZ", "SAVE ERR: "},
    };
    for (const SaveBlock& b : blocks) {
        SCOPED_TRACE(b.what);
        testing::TempDir outside;
        const fs::path work = outside.path() / "work";
        fs::create_directories(work);
        const CommandRun first = testing::run_kilnmoth(work, outside.path() / "logs1", {"--export"}, 60);
        ASSERT_EQ(first.exit_code, 0) << first.err;

        const CommandRun r =
            testing::run_kilnmoth(work, outside.path() / "logs2", {"--export"}, 60, b.shell_setup);
        EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(b.error_start), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace kilnmoth
