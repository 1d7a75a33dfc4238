#include "steam/steam_api_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "fakes/fake_environment.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

using testing::TempDir;

std::string error_of(const SteamApiLoadResult& result) {
    const std::string* text = std::get_if<std::string>(&result);
    return text != nullptr ? *text : "(loaded)";
}

TEST(SteamApiLoader, NoLibraryInTheFolderMeansNoApi) {
    TempDir dir;
    const std::string error = error_of(load_steam_api_from_folder(dir.path()));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(SteamApiLoader, OnlyAbsoluteFoldersAreSearched) {
    // A relative folder would make the loader look in the working directory.
    EXPECT_NE(error_of(load_steam_api_from_folder(".")).find("not absolute"), std::string::npos);
    EXPECT_NE(error_of(load_steam_api_from_folder("")).find("not absolute"), std::string::npos);
}

TEST(SteamApiLoader, NotALibraryIsRefused) {
    TempDir dir;
    std::ofstream(dir.path().string() + "/" + STEAM_API_LIBRARY_NAME) << "not an ELF file";
    EXPECT_NE(error_of(load_steam_api_from_folder(dir.path())).find("cannot open"), std::string::npos);
}

// Any real shared library that lacks the Steam exports: libsndfile's own file. Loading it under the
// Steam name gives "lacks SteamAPI_InitFlat", so a test can tell whether a folder was searched.
std::string library_without_steam_functions() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&sf_version_string), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}

TEST(SteamApiLoader, LibraryWithoutTheFunctionsIsRefused) {
    const std::string real_library = library_without_steam_functions();
    ASSERT_FALSE(real_library.empty());
    TempDir dir;
    fs::copy_file(real_library, dir / STEAM_API_LIBRARY_NAME);
    const std::string error = error_of(load_steam_api_from_folder(dir.path()));
    EXPECT_NE(error.find("lacks SteamAPI_InitFlat"), std::string::npos) << error;
}

// A loadable library under the Steam name sits in the working directory and in LD_LIBRARY_PATH;
// neither may be used. The dynamic loader reads LD_LIBRARY_PATH only when a process starts, so the
// check runs in a re-executed copy of this test binary that starts with the variable set.
TEST(SteamApiLoader, WorkingDirectoryAndLibraryPathAreIgnored) {
    const std::string real_library = library_without_steam_functions();
    ASSERT_FALSE(real_library.empty());
    TempDir work;
    fs::copy_file(real_library, work / STEAM_API_LIBRARY_NAME);
    const fs::path previous = fs::current_path();
    fs::current_path(work.path());
    const char* inherited = std::getenv("LD_LIBRARY_PATH");
    const std::optional<std::string> previous_path =
        inherited ? std::optional<std::string>(inherited) : std::nullopt;
    setenv("LD_LIBRARY_PATH", work.path().c_str(), 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    EXPECT_EXIT(
        {
            FakeEnvironment env;
            env.executable = "/nonexistent-kilnmoth-dir/kilnmoth";
            const std::string error = error_of(load_steam_api_beside_executable(env));
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(error.find("cannot open /nonexistent-kilnmoth-dir/libsteam_api.so") != std::string::npos
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");

    if (previous_path)
        setenv("LD_LIBRARY_PATH", previous_path->c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
    fs::current_path(previous);
}

TEST(SteamApiLoader, WithoutAnExecutablePathNothingLoads) {
    FakeEnvironment env;
    env.executable.reset();
    EXPECT_NE(error_of(load_steam_api_beside_executable(env)).find("cannot locate"), std::string::npos);
    EXPECT_EQ(make_steam_api_loader(env)(), nullptr);
}

}  // namespace
}  // namespace kilnmoth
