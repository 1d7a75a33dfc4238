// The manager writes its manifest into the real working folder, relative to it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/posix_environment.h"
#include "steam/steam_input_manager.h"
#include "steam/steam_input_manifest.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

// The manager is given no path, so each test depends on working_dir_ being in place before it
// constructs one. dir_ refers into working_dir_ and must stay declared after it, because members
// are initialised in order.
class InTempWorkingFolder : public ::testing::Test {
  protected:
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    testing::TempWorkingDir working_dir_;
    const fs::path& dir_ = working_dir_.path();
    PosixEnvironment env_;
    // Yields a null API, so the manifest has to be written without any Steam library.
    SteamApiLoader no_library_ = [] { return std::unique_ptr<SteamApi>(); };
    GlyphProfileChoice glyph_;
};

TEST_F(InTempWorkingFolder, ManifestLandsInTheWorkingFolderByteForByte) {
    SteamInputManager manager(env_, no_library_, glyph_);
    const fs::path file = dir_ / "steam_input_manifest.vdf";
    ASSERT_TRUE(fs::exists(file));
    // The fixed size catches a change to the manifest text itself, which the comparison below
    // would miss because both sides would change together.
    EXPECT_EQ(fs::file_size(file), 1544u);
    EXPECT_EQ(read(file), steam_input_manifest_text());
}

TEST_F(InTempWorkingFolder, ExistingManifestIsNotOverwritten) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // manager is constructed.
    std::ofstream(dir_ / "steam_input_manifest.vdf") << "\"In Game Actions\" { }";
    SteamInputManager manager(env_, no_library_, glyph_);
    EXPECT_EQ(read(dir_ / "steam_input_manifest.vdf"), "\"In Game Actions\" { }");
}

}  // namespace
}  // namespace kilnmoth
