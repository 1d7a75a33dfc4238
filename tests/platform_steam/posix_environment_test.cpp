/*
 * Runs PosixEnvironment and SteadyClock against the real process environment, file system, /proc
 * and clock, with each file test confined to its own temporary folder.
 */
#include "platform/posix_environment.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

using testing::TempDir;

TEST(PosixEnvironment, VariablesRoundTripAndAreListed) {
    PosixEnvironment env;
    // The two bytes outside ASCII form one UTF-8 character, so the comparison also shows that a
    // value comes back byte for byte.
    env.set_var("KILNMOTH_ENV_TEST_VAR", "value \xce\xbb");
    EXPECT_EQ(env.var("KILNMOTH_ENV_TEST_VAR"), "value \xce\xbb");
    const std::vector<std::string> names = env.var_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "KILNMOTH_ENV_TEST_VAR"), names.end());
    EXPECT_FALSE(env.var("KILNMOTH_ENV_TEST_UNSET").has_value());
    // The environment belongs to the whole test process, so the variable is removed before other
    // tests run.
    unsetenv("KILNMOTH_ENV_TEST_VAR");
}

TEST(PosixEnvironment, FilesAreWrittenReadAndResolved) {
    TempDir dir;
    PosixEnvironment env;
    const std::string file = dir.path().string() + "/a.txt";
    EXPECT_FALSE(env.path_exists(file));
    EXPECT_FALSE(env.read_small_file(file, 100).has_value());
    EXPECT_FALSE(env.canonical_path(file).has_value());

    // The explicit length of 10 keeps the NUL and the four bytes after it; without it the string
    // would end at "line\n". An empty result means the write succeeded.
    EXPECT_FALSE(env.write_file(file, std::string("line\n\0tail", 10)).has_value());
    EXPECT_TRUE(env.path_exists(file));
    EXPECT_EQ(env.read_small_file(file, 10), std::string("line\n\0tail", 10));
    EXPECT_FALSE(env.read_small_file(file, 9).has_value());  // over the limit
    EXPECT_EQ(env.canonical_path(dir.path().string() + "/./a.txt"), fs::canonical(file).string());

    EXPECT_TRUE(env.path_exists(dir.path()));  // a folder exists but is not a readable file
    // A value in the result is the failure case: the parent folder is missing, and write_file is
    // expected not to create it.
    EXPECT_TRUE(env.write_file(dir.path().string() + "/missing/b.txt", "x").has_value());
}

TEST(PosixEnvironment, ProcEntriesAndExecutable) {
    PosixEnvironment env;
    EXPECT_TRUE(env.path_exists("/proc/" + std::to_string(getpid())));
    const std::optional<std::string> exe = env.executable_path();
    ASSERT_TRUE(exe.has_value());
    EXPECT_EQ(fs::path(*exe).filename(), "kilnmoth_platform_steam_tests");
}

TEST(SteadyClock, NeverGoesBack) {
    SteadyClock clock;
    const auto a = clock.now();
    const auto b = clock.now();
    // Two quick readings may be equal, so the check allows equality.
    EXPECT_LE(a, b);
}

}  // namespace
}  // namespace kilnmoth
