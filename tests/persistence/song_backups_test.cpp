/*
 * Checks that a song file about to be overwritten with different bytes is first copied into the
 * project's backups folder, and that old copies are pruned. The first tests call the naming and
 * backup functions directly with fixed times, so the expected file names are exact. In those,
 * keep_song_backup runs before put_song writes the new text, the order a save needs, since the
 * backup is taken from the file still on disk. The last two go through save_project_bundle and
 * compare the files it leaves behind.
 */
#include "persistence/song_backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "state/project_persistence.h"
#include "state/tracker_model.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;
using std::chrono::system_clock;

// 2026-12-15 07:30:05 UTC.
const system_clock::time_point SAVE_TIME = system_clock::from_time_t(1797319805);

std::vector<uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

// A missing folder gives an empty list, as the error_code overload does not throw on opening it.
// Sorting is needed because directory order is unspecified.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own fixture object and so its own temporary folder. The save tests name their
// project "P" so that the bundle lands in project().
class SongBackups : public ::testing::Test {
  protected:
    fs::path project() const { return dir.path() / "P"; }
    fs::path backups() const { return project() / "backups"; }
    // Writes song.kmb directly and makes no backup. The write returns something truthy on failure,
    // hence ASSERT_FALSE.
    void put_song(std::string_view text) {
        fs::create_directories(project());
        ASSERT_FALSE(write_file_replacing(project() / "song.kmb", text));
    }
    // If the read failed, std::get throws and the test fails rather than comparing an empty text.
    std::string text_of(const fs::path& p) { return std::get<std::string>(read_file_text(p)); }

    TempDir dir;
};

TEST_F(SongBackups, NamesAreTheUtcSecondWithASuffixWhenTaken) {
    EXPECT_EQ(song_backup_file_name(SAVE_TIME), "song-20261215-073005.kmb");
    EXPECT_EQ(song_backup_file_name(SAVE_TIME, 2), "song-20261215-073005-2.kmb");
}

TEST_F(SongBackups, KeepsTheOldSongOnlyWhenTheBytesChange) {
    // A first save replaces nothing.
    EXPECT_FALSE(keep_song_backup(project(), bytes_of("v1"), SAVE_TIME));
    EXPECT_FALSE(fs::exists(backups()));

    put_song("v1");
    EXPECT_FALSE(keep_song_backup(project(), bytes_of("v1"), SAVE_TIME));
    EXPECT_FALSE(fs::exists(backups())) << "unchanged bytes need no backup";

    // v1 is still on disk here, so v1 is what gets kept; the next call finds v2 and, with the
    // plain name taken, adds -2.
    EXPECT_FALSE(keep_song_backup(project(), bytes_of("v2"), SAVE_TIME));
    put_song("v2");
    EXPECT_FALSE(keep_song_backup(project(), bytes_of("v3"), SAVE_TIME));  // same second
    // The suffixed name sorts first because '-' comes before '.' in ASCII.
    EXPECT_EQ(names_in(backups()),
              (std::vector<std::string>{"song-20261215-073005-2.kmb", "song-20261215-073005.kmb"}));
    EXPECT_EQ(text_of(backups() / "song-20261215-073005.kmb"), "v1");
    EXPECT_EQ(text_of(backups() / "song-20261215-073005-2.kmb"), "v2");
}

TEST_F(SongBackups, OnlyTheNewestTwentyStayAndOtherFilesAreNeverTouched) {
    fs::create_directories(backups());
    // 24 older backups, one of them with a suffix, and files that are not backups.
    for (int day = 1; day <= 24; ++day) {
        // The zero-padded day keeps every stamp the same width, matching the backup name format.
        const std::string name = "song-202612" + std::string(day < 10 ? "0" : "") + std::to_string(day) +
                                 "-120000" + (day == 24 ? "-3" : "") + ".kmb";
        ASSERT_FALSE(write_file_replacing(backups() / name, std::string_view("old")));
    }
    // Near misses: no stamp in the second name, and a further extension after .kmb in the third.
    for (const char* other : {"notes.txt", "song-latest.kmb", "song-20200101-000000.kmb.tmp"})
        ASSERT_FALSE(write_file_replacing(backups() / other, std::string_view("mine")));
    put_song("current");

    // The clock stands before every existing stamp: the new backup stays all the same.
    ASSERT_FALSE(keep_song_backup(project(), bytes_of("next"), system_clock::from_time_t(0)));
    const std::vector<std::string> left = names_in(backups());
    // 24 old backups and the new one make 25, so five go: days 1 to 5. Days 6 to 24 are 19 files,
    // and the new one makes 20.
    EXPECT_EQ(left.size(), 20u + 3u);
    for (const char* kept :
         {"song-19700101-000000.kmb", "song-20261224-120000-3.kmb", "song-20261206-120000.kmb", "notes.txt",
          "song-latest.kmb", "song-20200101-000000.kmb.tmp"})
        EXPECT_TRUE(std::find(left.begin(), left.end(), kept) != left.end()) << kept;
    for (const char* gone : {"song-20261205-120000.kmb", "song-20261201-120000.kmb"})
        EXPECT_TRUE(std::find(left.begin(), left.end(), gone) == left.end()) << gone;
}

// The save itself: every overwrite of a different song keeps the one it replaces.
TEST_F(SongBackups, SavingADifferentSongKeepsThePreviousFile) {
    TrackerModel m;
    m.project.project_name = "P";
    const fs::path base = dir.path();
    ASSERT_TRUE(save_project_bundle(m, base, base / "state.toml").ok);
    const std::string first = text_of(project() / "song.kmb");
    // The model is unchanged, so the second save produces the same bytes and must not create the
    // backups folder.
    ASSERT_TRUE(save_project_bundle(m, base, base / "state.toml").ok);
    EXPECT_FALSE(fs::exists(backups()));

    // A new tempo is enough to change the encoded bytes, so this save has a previous file to keep.
    m.project.bpm = 99.0f;
    ASSERT_TRUE(save_project_bundle(m, base, base / "state.toml").ok);
    const std::vector<std::string> kept = names_in(backups());
    // ASSERT rather than EXPECT, because kept[0] is read next.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(text_of(backups() / kept[0]), first);
    EXPECT_EQ(names_in(base), (std::vector<std::string>{"P", "state.toml"}));  // no new project
}

TEST_F(SongBackups, ASaveThatCannotKeepTheOldSongDoesNotReplaceIt) {
    TrackerModel m;
    m.project.project_name = "P";
    ASSERT_TRUE(save_project_bundle(m, dir.path(), dir.path() / "state.toml").ok);
    const std::string first = text_of(project() / "song.kmb");
    // A plain file named backups stops the folder from being created, so the backup step must
    // fail.
    ASSERT_FALSE(write_file_replacing(backups(), std::string_view("a file where the folder goes")));
    // Without a change the bytes would match, no backup would be tried and the save would succeed.
    m.project.bpm = 99.0f;
    const PersistResult r = save_project_bundle(m, dir.path(), dir.path() / "state.toml");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.text.starts_with("BACKUP KMB ERR: ")) << r.text;
    // The old song must survive byte for byte, which shows that the failed backup stopped the save
    // before song.kmb was replaced.
    EXPECT_EQ(text_of(project() / "song.kmb"), first);
}

}  // namespace
}  // namespace kilnmoth
