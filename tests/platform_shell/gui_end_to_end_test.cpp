// The real program under Xvfb: wait for the window, dismiss the splash with a key, type hex digits
// and arrows with xdotool, send SIGTERM, and read back the song file and "state.toml" it saved.
// Skips when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "persistence/project_folders.h"
#include "persistence/song_file_io.h"
#include "platform_shell/gui_session.h"

namespace kilnmoth {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST_F(GuiEndToEnd, TypedEditsAndTheScreenSurviveSigterm) {
    std::optional<int> code;
    type_edits_then_sigterm(&code);
    if (HasFatalFailure()) return;
    EXPECT_EQ(*code, 0) << read_text(dir_ / "kilnmoth.log");

    // A quiet start: our line naming the back end, then one line on MIDI; the MIDI libraries'
    // own complaints about a missing ALSA sequencer or JACK server are not printed.
    const std::string log = read_text(dir_ / "kilnmoth.log");
    const std::size_t backend = log.find(", font ");  // "kilnmoth: Vulkan on llvmpipe (...), font ..."
    const std::size_t midi = log.find("kilnmoth: MIDI: ");
    ASSERT_NE(backend, std::string::npos) << log;
    ASSERT_NE(midi, std::string::npos) << log;
    EXPECT_LT(backend, midi) << log;
    for (const char* noise : {"ALSA lib", "MidiInAlsa", "MidiInJack", "MidiOutJack", "connect(2)",
                              "attempt to connect to server"})
        EXPECT_EQ(log.find(noise), std::string::npos) << noise << "\n" << log;

    const std::string state = read_text(dir_ / STATE_FILE_PATH);
    EXPECT_NE(state.find("active_screen = \"Chain\""), std::string::npos) << state;
    EXPECT_NE(state.find("song_cursor_row = 1\n"), std::string::npos) << state;
    EXPECT_NE(state.find("song_cursor_track = 1\n"), std::string::npos) << state;

    auto song = read_song_file(dir_ / PROJECTS_BASE_FOLDER / DEFAULT_PROJECT_NAME / SONG_FILE_NAME);
    ASSERT_TRUE(std::holds_alternative<ProjectBinaryBundle>(song)) << std::get<SongReadError>(song).text;
    const ProjectBinaryBundle& bundle = std::get<ProjectBinaryBundle>(song);
    ASSERT_GE(bundle.song_chains.size(), 2u);
    EXPECT_EQ(bundle.song_chains[0][1], OptByte{0x1A});
    EXPECT_EQ(bundle.song_chains[1][1], OptByte{0x42});
}

// A closing save that fails (a folder stands where project.json goes) leaves the window's edits in a
// rescue file, says where on stderr, and exits non-zero.
TEST_F(GuiEndToEnd, AFailedClosingSaveRescuesTheSongAndExitsNonZero) {
    const fs::path json = dir_ / PROJECTS_BASE_FOLDER / DEFAULT_PROJECT_NAME / PROJECT_JSON_FILE_NAME;
    std::optional<int> code;
    type_edits_then_sigterm(&code, [&] {
        fs::remove(json);
        fs::create_directories(json / "in_the_way");
    });
    if (HasFatalFailure()) return;
    const std::string log = read_text(dir_ / "kilnmoth.log");
    EXPECT_EQ(*code, 1) << log;
    EXPECT_NE(log.find("SAVE ERR: WRITE JSON ERR: "), std::string::npos) << log;
    const std::string said = "THE SONG IS KEPT IN ";
    const std::size_t at = log.find(said);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string rescued = log.substr(at + said.size(), log.find('\n', at) - at - said.size());
    EXPECT_TRUE(rescued.starts_with("rescue/CHIP_SYNTH_16-")) << rescued;
    auto song = read_song_file(dir_ / rescued);
    ASSERT_TRUE(std::holds_alternative<ProjectBinaryBundle>(song)) << std::get<SongReadError>(song).text;
    EXPECT_EQ(std::get<ProjectBinaryBundle>(song).song_chains[0][1], OptByte{0x1A});
    EXPECT_EQ(std::get<ProjectBinaryBundle>(song).song_chains[1][1], OptByte{0x42});
}

}  // namespace
}  // namespace kilnmoth

namespace kilnmoth {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Without a display SDL would run on its offscreen driver, invisibly: the program says so in one
// line, points to --export, and stops before it touches the working folder.
TEST(NoDisplay, OneLinePointingToExportAndNothingWritten) {
    for (const char* driver : {"offscreen", "dummy"}) {
        std::random_device rd;
        const fs::path dir = fs::temp_directory_path() / ("kilnmoth_nodisplay_" + std::to_string(rd()));
        fs::create_directories(dir);
        const fs::path log =
            fs::temp_directory_path() / ("kilnmoth_nodisplay_" + std::to_string(rd()) + ".log");
        Child app({KILNMOTH_BINARY_PATH}, dir, {std::string("SDL_VIDEODRIVER=") + driver}, log);
        const std::optional<int> code = app.wait_exit(30s);
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
        const std::string text = read_text(log);
        EXPECT_NE(text.find("no display available"), std::string::npos) << text;
        EXPECT_NE(text.find(driver), std::string::npos) << text;
        EXPECT_NE(text.find("--export"), std::string::npos) << text;
        EXPECT_TRUE(fs::is_empty(dir));
        fs::remove_all(dir);
        fs::remove(log);
    }
}

}  // namespace
}  // namespace kilnmoth
