#include "persistence/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::TempDir;

TEST(FileIo, ReplacingWriteSwapsTheWholeFileAndLeavesNoTemporary) {
    TempDir dir;
    const auto path = dir.path() / "song.kmb";
    ASSERT_FALSE(write_file_replacing(path, std::string_view("first version")));
    ASSERT_FALSE(write_file_replacing(path, std::string_view("v2")));
    const auto text = read_file_text(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(text));
    EXPECT_EQ(std::get<std::string>(text), "v2");
    EXPECT_FALSE(std::filesystem::exists(replacement_temp_path(path)));
}

TEST(FileIo, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir.path() / "state.toml";
    ASSERT_FALSE(write_file_replacing(path, std::string_view("old")));
    // A folder where the temporary file should go makes the write fail before the rename.
    std::filesystem::create_directory(replacement_temp_path(path));
    const auto err = write_file_replacing(path, std::string_view("new"));
    ASSERT_TRUE(err.has_value());
    EXPECT_FALSE(err->description.empty());
    EXPECT_EQ(std::get<std::string>(read_file_text(path)), "old");
}

TEST(FileIo, ReadErrorsCarryTheSystemText) {
    TempDir dir;
    const auto missing = read_file_bytes(dir.path() / "nothing_here");
    ASSERT_TRUE(std::holds_alternative<FileError>(missing));
    EXPECT_EQ(std::get<FileError>(missing).description, "No such file or directory");
    const auto folder = read_file_bytes(dir.path());
    ASSERT_TRUE(std::holds_alternative<FileError>(folder));
    EXPECT_EQ(std::get<FileError>(folder).description, "Is a directory");
}

// Reading a FIFO would wait for a writer forever, and a device has no end: neither is opened.
TEST(FileIo, OnlyRegularFilesAreRead) {
    TempDir dir;
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const auto zero = dir.path() / "zero";
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const auto& p : {fifo, zero}) {
        const auto r = read_file_bytes(p);
        ASSERT_TRUE(std::holds_alternative<FileError>(r)) << p;
        EXPECT_EQ(std::get<FileError>(r).description, "not a regular file");
        EXPECT_EQ(check_regular_file(p)->description, "not a regular file");
    }
    EXPECT_EQ(check_regular_file(dir.path() / "missing")->description, "No such file or directory");
}

TEST(FileIo, SizeLimitRefusesLargerFilesAndSaysSo) {
    TempDir dir;
    const auto path = dir.path() / "big";
    ASSERT_FALSE(write_file_replacing(path, std::string(1000, 'x')));
    EXPECT_TRUE(std::holds_alternative<std::string>(read_file_text(path, 1000)));
    const auto refused = read_file_text(path, 999);
    ASSERT_TRUE(std::holds_alternative<FileError>(refused));
    EXPECT_EQ(std::get<FileError>(refused).description,
              "file too large (1000 bytes; the limit is 999 bytes)");
    std::filesystem::resize_file(path, MAX_SONG_FILE_BYTES + 1);  // sparse: costs no disk
    const auto song = read_file_bytes(path, MAX_SONG_FILE_BYTES);
    ASSERT_TRUE(std::holds_alternative<FileError>(song));
    EXPECT_NE(std::get<FileError>(song).description.find("the limit is 64 MiB"), std::string::npos);
}

TEST(FileIo, CopyIsWholeAndRefusesWhatIsNotAPlainFile) {
    TempDir dir;
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    const auto source = dir.path() / "source.wav";
    ASSERT_FALSE(write_file_replacing(source, big));
    const auto target = dir.path() / "copy.wav";
    ASSERT_FALSE(copy_file_replacing(source, target));
    EXPECT_EQ(std::get<std::string>(read_file_text(target)), big);
    EXPECT_FALSE(std::filesystem::exists(replacement_temp_path(target)));

    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const auto refused = copy_file_replacing(fifo, dir.path() / "fifo_copy");
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "fifo_copy"));
    EXPECT_FALSE(std::filesystem::exists(replacement_temp_path(dir.path() / "fifo_copy")));
}

}  // namespace
}  // namespace kilnmoth
