#include "persistence/project_folders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

void make_project(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "song.kmb") << "x";
}

TEST(ListSavedProjects, SortsByteWiseAndSkipsFoldersWithoutSongFile) {
    TempDir dir;
    for (const char* name : {"b", "B", "a10", "a9"}) make_project(dir.path() / name);
    fs::create_directories(dir.path() / "no_song");
    std::ofstream(dir.path() / "loose_file") << "x";
    make_project(dir.path() / "bad\xFF");  // not valid UTF-8
    EXPECT_EQ(list_saved_projects(dir.path()), (std::vector<std::string>{"B", "a10", "a9", "b"}));
    EXPECT_TRUE(list_saved_projects(dir.path() / "missing").empty());
}

TEST(DeleteProjectByName, TrimsTheNameAndRemovesTheWholeFolder) {
    TempDir dir;
    make_project(dir.path() / "demo" / "samples");
    make_project(dir.path() / "demo");
    make_project(dir.path() / "other");
    const PersistResult r = delete_project_by_name(dir.path(), "  demo \t");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "DELETED projects/demo");
    EXPECT_FALSE(fs::exists(dir.path() / "demo"));
    EXPECT_TRUE(fs::exists(dir.path() / "other" / "song.kmb"));
}

TEST(DeleteProjectByName, RefusesNamesOutsideTheBaseFolder) {
    TempDir dir;
    const fs::path base = dir.path() / "projects";
    make_project(base / "x");
    make_project(dir.path() / "x");
    for (std::string name :
         {std::string("../x"), std::string("a\\b"), std::string(".."), std::string("."), std::string("   "),
          std::string(""), std::string("/tmp"), std::string("x\0", 2)}) {
        const PersistResult r = delete_project_by_name(base, name);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.text, "INVALID PROJECT NAME") << name;
    }
    EXPECT_TRUE(fs::exists(dir.path() / "x" / "song.kmb"));
    EXPECT_TRUE(fs::exists(base / "x" / "song.kmb"));
}

TEST(DeleteProjectByName, MissingFolderIsReportedByItsTrimmedName) {
    TempDir dir;
    const PersistResult r = delete_project_by_name(dir.path(), " ghost ");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "PROJECT NOT FOUND: ghost");
}

TEST(DeleteProjectByName, ALinkIsRemovedWithoutTouchingWhatItPointsAt) {
    TempDir dir;
    const fs::path base = dir.path() / "projects";
    make_project(dir.path() / "elsewhere");
    fs::create_directories(base);
    fs::create_directory_symlink(dir.path() / "elsewhere", base / "linked");
    EXPECT_TRUE(delete_project_by_name(base, "linked").ok);
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / "linked")));
    EXPECT_TRUE(fs::exists(dir.path() / "elsewhere" / "song.kmb"));
}

}  // namespace
}  // namespace kilnmoth
