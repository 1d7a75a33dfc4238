#include "persistence/file_io.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kilnmoth
