/*
 * Checks that a file is replaced whole or not at all: the new bytes go to a temporary file in the
 * target's folder, and a commit gives it the final name. Each test works in its own TempDir and
 * judges the result from outside, mostly by the folder's listing (names_in) and the file's text
 * (text_at). Other tests cover what is refused and the error text that comes with it: read-only
 * targets, FIFOs, devices, folders and files over a size limit. The write calls return an optional
 * error, so ASSERT_FALSE around one means that it succeeded.
 */
#include "persistence/file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Sorted because directory_iterator gives no fixed order. Dot files are listed too, so comparing
// the whole list also catches a forgotten temporary file.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A failed read becomes a marker text, so a missing file fails the comparison instead of throwing
// from std::get.
std::string text_at(const fs::path& p) {
    const auto r = read_file_text(p);
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "<unreadable>";
}

TEST(FileIo, ReplacingWriteSwapsTheWholeFileAndLeavesNoTemporary) {
    TempDir dir;
    const auto path = dir.path() / "song.kmb";
    ASSERT_FALSE(write_file_replacing(path, std::string_view("first version")));
    // Shorter than the first text on purpose: written over the old bytes without a truncation, the
    // file would read "v2rst version".
    ASSERT_FALSE(write_file_replacing(path, std::string_view("v2")));
    const auto text = read_file_text(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(text));
    EXPECT_EQ(std::get<std::string>(text), "v2");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"song.kmb"});
}

// A disk that fills up mid-write (a file size limit, in a child process so it stays there): the
// old file stays whole and the temporary file goes. Exits 0 when all of that holds.
[[noreturn]] void write_past_a_file_size_limit(const fs::path& path) {
    // Kept in a bool and reported through the exit code, since the parent process sees nothing
    // else of what happens here.
    const bool old_written = !write_file_replacing(path, std::string_view("old"));
    // The default action of SIGXFSZ ends the process; with it ignored, the write past the limit
    // fails with an error the code can return.
    std::signal(SIGXFSZ, SIG_IGN);
    // 16 bytes let the 3 of "old" through but not the 100 that follow, so the failure comes with
    // part of the data possibly in the temporary file.
    const rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto err = write_file_replacing(path, std::string(100, 'n'));
    // One name in the folder means the temporary file is gone; it has to be looked up here, in the
    // child, before it exits.
    const bool kept = text_at(path) == "old" && names_in(path.parent_path()).size() == 1;
    std::_Exit(old_written && err && !err->description.empty() && kept ? 0 : 1);
}

TEST(FileIo, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    EXPECT_EXIT(write_past_a_file_size_limit(dir.path() / "state.toml"), ::testing::ExitedWithCode(0), "");
}

// Two writers of one name at once (two programs, or an export and a save) never share a file: each
// gets its own temporary file, made with O_EXCL, beside the final name.
TEST(FileIo, EveryWriterGetsATemporaryFileOfItsOwn) {
    TempDir dir;
    const fs::path target = dir.path() / "master_mix.wav";
    // Both writers are open at the same time, before either commits, so a shared temporary name
    // would show as a clash here.
    auto a = ReplacementFile::create(target);
    auto b = ReplacementFile::create(target);
    ASSERT_TRUE(std::holds_alternative<ReplacementFile>(a));
    ASSERT_TRUE(std::holds_alternative<ReplacementFile>(b));
    const fs::path ta = std::get<ReplacementFile>(a).temp_path();
    const fs::path tb = std::get<ReplacementFile>(b).temp_path();
    EXPECT_NE(ta, tb);
    EXPECT_EQ(ta.parent_path(), dir.path());
    for (const fs::path& t : {ta, tb}) {
        EXPECT_TRUE(fs::is_regular_file(t));
        EXPECT_TRUE(is_replacement_temp_name(t.filename().string())) << t;
        // The process id stands between the dot after the target's name and a dash, as in
        // ".master_mix.wav.1234-0badf00d.tmp" for process 1234.
        EXPECT_NE(t.filename().string().find("." + std::to_string(getpid()) + "-"), std::string::npos) << t;
    }
    // Assigning another alternative destroys the ReplacementFile inside the variant without a
    // commit. Its path was copied to ta beforehand, as it can't be asked for afterwards.
    a = FileError{};  // an abandoned writer leaves nothing
    EXPECT_FALSE(fs::exists(ta));
    // Passes when exactly one byte was written. The bytes go straight to the descriptor, and the
    // final name gets them at commit.
    ASSERT_FALSE(::write(std::get<ReplacementFile>(b).fd(), "b", 1) != 1);
    ASSERT_FALSE(std::get<ReplacementFile>(b).commit());
    EXPECT_EQ(text_at(target), "b");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"master_mix.wav"});
}

TEST(FileIo, OnlyTemporaryNamesOfThisProgramCountAsLeftovers) {
    struct Case {
        const char* name;
        bool temp;
    };
    // A temporary name is a dot, the target's name, a dot, a decimal process id, a dash, eight hex
    // digits and ".tmp". The refused names each break one part: no id, a letter in the id (12x4),
    // seven hex digits, no leading dot, or no target name before the id.
    const Case cases[] = {
        {".song.kmb.1234-0badf00d.tmp", true},
        {".01_Track01.wav.7-ffffffff.tmp", true},
        {"song.kmb.tmp", false},
        {".song.kmb.tmp", false},
        {".song.kmb.12x4-0badf00d.tmp", false},
        {".song.kmb.1234-0badf00.tmp", false},
        {"notes.1234-0badf00d.tmp", false},
        {".1234-0badf00d.tmp", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(is_replacement_temp_name(c.name), c.temp) << c.name;
        // Names that look temporary are made as real files too, so the cleanup below is held to
        // the same table as the name check.
        ASSERT_FALSE(write_file_replacing(dir.path() / c.name, std::string_view("x")));
    }
    fs::create_directory(dir.path() / ".folder.1-00000000.tmp");  // only files are removed
    remove_leftover_temp_files(dir.path());
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.temp) << c.name;
    EXPECT_TRUE(fs::exists(dir.path() / ".folder.1-00000000.tmp"));
}

// A link is the user's way of keeping the file elsewhere: the write goes through to the file it
// names (its temporary file beside that file) and the link stays a link.
TEST(FileIo, ALinkIsWrittenThroughToItsTarget) {
    TempDir dir;
    fs::create_directories(dir.path() / "elsewhere" / "deeper");
    fs::create_directories(dir.path() / "project");
    const fs::path real = dir.path() / "elsewhere" / "deeper" / "song.kmb";
    ASSERT_FALSE(write_file_replacing(real, std::string_view("old")));
    // A relative link counts from the folder that holds it, here "elsewhere". Resolved from
    // "project", where the chain starts, it would point to project/deeper/song.kmb, which doesn't
    // exist.
    fs::create_symlink("deeper/song.kmb", dir.path() / "elsewhere" / "middle");  // relative, in its folder
    fs::create_symlink(dir.path() / "elsewhere" / "middle", dir.path() / "project" / "song.kmb");
    const fs::path link = dir.path() / "project" / "song.kmb";

    ASSERT_FALSE(write_file_replacing(link, std::string_view("new")));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "elsewhere" / "middle"));
    EXPECT_EQ(text_at(real), "new");
    // Neither end of the chain may keep a temporary file: not the link's folder, nor the real
    // file's.
    EXPECT_EQ(names_in(dir.path() / "project"), std::vector<std::string>{"song.kmb"});
    EXPECT_EQ(names_in(real.parent_path()), std::vector<std::string>{"song.kmb"});
    // Source and target are the same file here, reached by two paths; the copy must still succeed
    // and leave the link in place.
    ASSERT_FALSE(copy_file_replacing(real, link));  // a copy onto a link as well
    EXPECT_TRUE(fs::is_symlink(link));
}

// The user's permission bits are theirs: a read-only file is refused (never replaced, never made
// writable), and a replaced file keeps the bits it had.
TEST(FileIo, ReadOnlyFilesAreRefusedAndPermissionsKept) {
    TempDir dir;
    const fs::path locked = dir.path() / "song.kmb";
    ASSERT_FALSE(write_file_replacing(locked, std::string_view("mine")));
    // A rename needs write permission on the folder, not on the file, so the system itself
    // wouldn't stop this file from being replaced. The refusal has to come from a check of its
    // mode.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    const auto refused = write_file_replacing(locked, std::string_view("other"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->description, READ_ONLY_TEXT);
    EXPECT_EQ(text_at(locked), "mine");
    EXPECT_EQ(fs::status(locked).permissions(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(is_read_only_file(locked));

    const fs::path private_file = dir.path() / "state.toml";
    ASSERT_FALSE(write_file_replacing(private_file, std::string_view("a")));
    // The replacement is a new file with a mode of its own, so the old bits must be carried over;
    // otherwise a private file could become readable to others after a save.
    fs::permissions(private_file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_FALSE(write_file_replacing(private_file, std::string_view("b")));
    EXPECT_EQ(fs::status(private_file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(is_read_only_file(private_file));
    // A missing file doesn't count as read-only, so a first write isn't taken for a forbidden one.
    EXPECT_FALSE(is_read_only_file(dir.path() / "missing"));
}

TEST(FileIo, ReadErrorsCarryTheSystemText) {
    TempDir dir;
    const auto missing = read_file_bytes(dir.path() / "nothing_here");
    ASSERT_TRUE(std::holds_alternative<FileError>(missing));
    EXPECT_EQ(std::get<FileError>(missing).description, "No such file or directory");
    // A folder gets the system's own text, unlike the FIFO and the device in the next test, which
    // get "not a regular file".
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
    // A link reaches the device without the privileges that making a device node would need.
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
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999.
    EXPECT_TRUE(std::holds_alternative<std::string>(read_file_text(path, 1000)));
    const auto refused = read_file_text(path, 999);
    ASSERT_TRUE(std::holds_alternative<FileError>(refused));
    EXPECT_EQ(std::get<FileError>(refused).description,
              "file too large (1000 bytes; the limit is 999 bytes)");
    // One byte over the limit is enough to be refused, and the message gives this limit in MiB
    // rather than in bytes.
    std::filesystem::resize_file(path, MAX_SONG_FILE_BYTES + 1);  // sparse: costs no disk
    const auto song = read_file_bytes(path, MAX_SONG_FILE_BYTES);
    ASSERT_TRUE(std::holds_alternative<FileError>(song));
    EXPECT_NE(std::get<FileError>(song).description.find("the limit is 64 MiB"), std::string::npos);
}

TEST(FileIo, CopyIsWholeAndRefusesWhatIsNotAPlainFile) {
    TempDir dir;
    std::string big(300000, '\0');
    // As 7 is odd, i * 7 runs through all 256 byte values before it repeats, zero bytes and
    // newlines included, so a copy that treats the data as text would be noticed.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    const auto source = dir.path() / "source.wav";
    ASSERT_FALSE(write_file_replacing(source, big));
    const auto target = dir.path() / "copy.wav";
    ASSERT_FALSE(copy_file_replacing(source, target));
    EXPECT_EQ(std::get<std::string>(read_file_text(target)), big);

    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const auto refused = copy_file_replacing(fifo, dir.path() / "fifo_copy");
    ASSERT_TRUE(refused.has_value());
    // The refused copy leaves neither "fifo_copy" nor a temporary file behind.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"copy.wav", "fifo", "source.wav"}));
}

}  // namespace
}  // namespace kilnmoth
