#include "steam/steam_api_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "fakes/fake_environment.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kilnmoth_steam_XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

std::string error_of(const SteamApiLoadResult& result) {
    const std::string* text = std::get_if<std::string>(&result);
    return text != nullptr ? *text : "(loaded)";
}

TEST(SteamApiLoader, NoLibraryInTheFolderMeansNoApi) {
    TempFolder dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string error = error_of(load_steam_api_from_folder(dir.path()));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(SteamApiLoader, OnlyAbsoluteFoldersAreSearched) {
    // A relative folder would make the loader look in the working directory.
    EXPECT_NE(error_of(load_steam_api_from_folder(".")).find("not absolute"), std::string::npos);
    EXPECT_NE(error_of(load_steam_api_from_folder("")).find("not absolute"), std::string::npos);
}

TEST(SteamApiLoader, NotALibraryIsRefused) {
    TempFolder dir;
    std::ofstream(dir.path() + "/" + STEAM_API_LIBRARY_NAME) << "not an ELF file";
    EXPECT_NE(error_of(load_steam_api_from_folder(dir.path())).find("cannot open"), std::string::npos);
}

TEST(SteamApiLoader, LibraryWithoutTheFunctionsIsRefused) {
    // Any real shared library that lacks the Steam exports will do: take libsndfile's own file.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&sf_version_string), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    TempFolder dir;
    fs::copy_file(info.dli_fname, dir.path() + "/" + STEAM_API_LIBRARY_NAME);
    const std::string error = error_of(load_steam_api_from_folder(dir.path()));
    EXPECT_NE(error.find("lacks SteamAPI_InitFlat"), std::string::npos) << error;
}

TEST(SteamApiLoader, WorkingDirectoryAndEnvironmentAreIgnored) {
    TempFolder work;
    const fs::path previous = fs::current_path();
    // Even with a readable candidate in the working directory, nothing is loaded from there.
    std::ofstream(work.path() + "/" + STEAM_API_LIBRARY_NAME) << "decoy";
    fs::current_path(work.path());
    FakeEnvironment env;
    env.vars["LD_LIBRARY_PATH"] = work.path();
    env.executable = "/nonexistent-kilnmoth-dir/kilnmoth";
    const std::string error = error_of(load_steam_api_beside_executable(env));
    fs::current_path(previous);
    EXPECT_NE(error.find("/nonexistent-kilnmoth-dir/libsteam_api.so"), std::string::npos) << error;

    env.executable.reset();
    EXPECT_NE(error_of(load_steam_api_beside_executable(env)).find("cannot locate"), std::string::npos);
    EXPECT_EQ(make_steam_api_loader(env)(), nullptr);
}

}  // namespace
}  // namespace kilnmoth
