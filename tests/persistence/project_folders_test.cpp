/*
 * Exercises listing and deleting saved projects in a fresh temporary folder. A folder counts as a
 * project once it holds song.kmb, which make_project fills with a dummy byte, so the song's
 * contents play no part here. Deletion takes the base folder and a name, refuses names that could
 * lead elsewhere, and otherwise needs the folder's exact name. The tests check both the reply text
 * and what is left on disk.
 */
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
    // Bytes order the names: "B" (0x42) comes before "a" (0x61), and "a10" before "a9" because the
    // character 1 is less than 9.
    EXPECT_EQ(list_saved_projects(dir.path()), (std::vector<std::string>{"B", "a10", "a9", "b"}));
    EXPECT_TRUE(list_saved_projects(dir.path() / "missing").empty());
}

// The name is the folder's own, byte for byte, as the list shows it: names that differ only by
// spaces or case are other projects, and deleting one leaves the others.
TEST(DeleteProjectByName, RemovesExactlyTheFolderOfThatName) {
    const std::vector<std::string> folders = {"lead", " lead", "lead ", "Lead", "le ad"};
    for (const std::string& target : folders) {
        TempDir dir;
        for (const std::string& name : folders) make_project(dir.path() / name);
        // Gives the target a nested folder with a file in it, so the deletion has to be recursive
        // to succeed.
        make_project(dir.path() / target / "samples");
        const PersistResult r = delete_project_by_name(dir.path(), target);
        EXPECT_TRUE(r.ok) << "[" << target << "]";
        EXPECT_EQ(r.text, "DELETED projects/" + target);
        for (const std::string& name : folders)
            EXPECT_EQ(fs::exists(dir.path() / name), name != target) << "[" << target << "] [" << name << "]";
    }
}

TEST(DeleteProjectByName, ANameOnlyNearAFolderFindsNothing) {
    TempDir dir;
    make_project(dir.path() / "demo");
    for (const char* name : {"  demo \t", " demo", "DEMO", "Demo"}) {
        const PersistResult r = delete_project_by_name(dir.path(), name);
        EXPECT_FALSE(r.ok);
        // The reply repeats the name as given, with its spaces and tab.
        EXPECT_EQ(r.text, std::string("PROJECT NOT FOUND: ") + name);
    }
    EXPECT_TRUE(fs::exists(dir.path() / "demo" / "song.kmb"));
}

TEST(DeleteProjectByName, RefusesNamesOutsideTheBaseFolder) {
    TempDir dir;
    const fs::path base = dir.path() / "projects";
    make_project(base / "x");
    // This is where "../x" would lead from the base folder. It exists, so the refusal must come
    // from the name and not from a failed lookup.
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

TEST(DeleteProjectByName, ALinkIsRemovedWithoutTouchingWhatItPointsAt) {
    TempDir dir;
    const fs::path base = dir.path() / "projects";
    make_project(dir.path() / "elsewhere");
    fs::create_directories(base);
    fs::create_directory_symlink(dir.path() / "elsewhere", base / "linked");
    EXPECT_TRUE(delete_project_by_name(base, "linked").ok);
    // symlink_status looks at the link itself; a plain exists() would follow it and report on the
    // target instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / "linked")));
    EXPECT_TRUE(fs::exists(dir.path() / "elsewhere" / "song.kmb"));
}

}  // namespace
}  // namespace kilnmoth
