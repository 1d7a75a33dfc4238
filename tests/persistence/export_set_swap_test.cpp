// An export replaces the previous one as a whole set: stopped dead before any step of the swap (as a
// crash there would stop it), the folder holds one whole set, or none for the moment between the
// two renames, and the next export or start completes the job and leaves nothing else behind.
#include "persistence/export_set_swap.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const char* const SET_FILES[] = {"master_mix.wav", "01_Track01.wav", "song.mid"};

std::string read_text(const fs::path& p) {
    const auto r = read_file_text(p);
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "<missing>";
}

void write_set(const fs::path& folder, const std::string& version) {
    fs::create_directories(folder);
    for (const char* name : SET_FILES) ASSERT_FALSE(write_file_replacing(folder / name, version));
}

// "old" or "new" when every file of the set is there and of that one version; nullopt otherwise.
std::optional<std::string> whole_set_in(const fs::path& folder) {
    const std::string first = read_text(folder / SET_FILES[0]);
    for (const char* name : SET_FILES)
        if (read_text(folder / name) != first || first == "<missing>") return std::nullopt;
    return first;
}

std::map<std::string, bool> entries_of(const fs::path& folder) {
    std::map<std::string, bool> names;
    for (const auto& e : fs::directory_iterator(folder))
        names[e.path().filename().string()] = e.is_directory();
    return names;
}

struct Case {
    std::optional<ExportSwapStep> stop;        // none: the swap runs through
    bool had_old;                              // an earlier export was there
    std::optional<std::string> after_restart;  // the set "exports" holds once the next start has run
};

class ExportSetSwap : public ::testing::TestWithParam<Case> {};

TEST_P(ExportSetSwap, AnyStopLeavesOneWholeSetAndTheNextStartFinishes) {
    const Case c = GetParam();
    TempDir dir;
    const fs::path exports = dir.path() / "exports";
    if (c.had_old) {
        write_set(exports, "old");
        ASSERT_FALSE(write_file_replacing(exports / "notes.txt", std::string_view("mine")));
    }
    auto staged = create_export_staging(exports);
    ASSERT_TRUE(std::holds_alternative<fs::path>(staged));
    const fs::path staging = std::get<fs::path>(staged);
    write_set(staging, "new");

    const auto stop_here = [&](ExportSwapStep step) { return c.stop && *c.stop == step; };
    ASSERT_FALSE(swap_in_export_set(staging, exports, stop_here));

    // The moment of the crash: a whole set under "exports", or no folder at all while the new set
    // waits, whole, under its ready name (or before a first export's set is in place).
    if (fs::exists(exports)) {
        EXPECT_TRUE(whole_set_in(exports).has_value());
    } else {
        EXPECT_TRUE(c.stop == ExportSwapStep::MoveNewIn || !c.had_old);
    }

    finish_interrupted_export_swap(exports);
    EXPECT_EQ(whole_set_in(exports), c.after_restart);
    if (!c.after_restart) {  // a first export that never finished leaves nothing
        EXPECT_TRUE(fs::is_empty(dir.path()));
        return;
    }
    if (c.had_old) {
        EXPECT_EQ(read_text(exports / "notes.txt"), "mine");  // the user's own file stays
    }
    EXPECT_EQ(entries_of(dir.path()), (std::map<std::string, bool>{{"exports", true}}));
    EXPECT_EQ(entries_of(exports).size(), std::size(SET_FILES) + (c.had_old ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, ExportSetSwap,
    ::testing::Values(Case{ExportSwapStep::MarkReady, true, "old"},  // the render never finished
                      Case{ExportSwapStep::MoveOldAside, true, "new"},
                      Case{ExportSwapStep::MoveNewIn, true, "new"},
                      Case{ExportSwapStep::CarryUserFiles, true, "new"},
                      Case{ExportSwapStep::RemoveOld, true, "new"}, Case{std::nullopt, true, "new"},
                      Case{ExportSwapStep::MarkReady, false, std::nullopt},
                      Case{ExportSwapStep::MoveNewIn, false, "new"}, Case{std::nullopt, false, "new"}));

TEST(ExportSetSwapNames, StagingFoldersAreUniqueAndKnown) {
    TempDir dir;
    const fs::path exports = dir.path() / "exports";
    const auto a = create_export_staging(exports);
    const auto b = create_export_staging(exports);
    ASSERT_TRUE(std::holds_alternative<fs::path>(a) && std::holds_alternative<fs::path>(b));
    EXPECT_NE(std::get<fs::path>(a), std::get<fs::path>(b));
    EXPECT_EQ(std::get<fs::path>(a).parent_path(), dir.path());
    EXPECT_TRUE(is_export_swap_folder_name(std::get<fs::path>(a).filename().string()));
    EXPECT_FALSE(is_export_swap_folder_name("exports"));
}

}  // namespace
}  // namespace kilnmoth
