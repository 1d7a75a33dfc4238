// End to end: the real `kilnmoth --export` in an empty working directory, with no display and SDL's
// disk audio driver armed so that any audio output it opened would leave a file behind.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "persistence/file_io.h"
#include "persistence/kilnmoth_process.h"
#include "persistence/smf_test_reader.h"
#include "persistence/song_file_codec.h"
#include "persistence/song_file_io.h"
#include "support/signal_measure.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

using testing::CommandRun;

class ExportCommandTest : public ::testing::Test {
  protected:
    ExportCommandTest() { fs::create_directories(work); }

    CommandRun run_export() { return testing::run_kilnmoth(work, outside.path(), {"--export"}); }

    TempDir outside;
    fs::path work = outside.path() / "work";
    fs::path audio_trap = outside.path() / "audio_out.raw";  // what the disk audio driver would write
};

struct WavSummary {
    sf_count_t frames = -1;
    int channels = 0;
    float peak = 0.0f;
};

WavSummary summarise_wav(const fs::path& p) {
    SF_INFO info{};
    SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
    if (f == nullptr) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_read_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
    WavSummary w{info.frames, info.channels, 0.0f};
    w.peak = testing::peak(samples);
    return w;
}

TEST_F(ExportCommandTest, FreshDirectoryGetsTheDefaultProjectSavedAndExported) {
    const CommandRun r = run_export();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::regex status(
        R"(EXPORTED (\d+\.\d\d)s \((\d+)f\): master_mix\.wav \+ 16 STEMS \+ song\.mid -> projects/([A-Za-z0-9_-]+)/exports\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, status)) << r.out;
    const auto frames = static_cast<sf_count_t>(std::stoll(m[2].str()));
    EXPECT_GT(frames, 0);
    const fs::path project = work / "projects" / m[3].str();

    EXPECT_TRUE(fs::is_regular_file(work / "state.toml"));
    EXPECT_TRUE(fs::is_regular_file(project / "song.kmb"));
    EXPECT_TRUE(fs::is_regular_file(project / "project.json"));
    EXPECT_TRUE(fs::is_regular_file(work / "samples" / "drum_break_128.wav"));  // the built-in bank

    const fs::path exports = project / "exports";
    std::vector<std::string> wavs = {"master_mix.wav"};
    for (int i = 1; i <= 16; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%02d_Track%02d.wav", i, i);
        wavs.push_back(name);
    }
    for (const std::string& name : wavs) {
        const WavSummary w = summarise_wav(exports / name);
        EXPECT_EQ(w.frames, frames) << name;
        EXPECT_EQ(w.channels, 2) << name;
    }
    EXPECT_GT(summarise_wav(exports / "master_mix.wav").peak, 0.01f);  // the demo song plays
    const auto midi = read_file_bytes(exports / "song.mid");
    ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(midi));
    const auto parsed = testing::parse_smf(std::get<std::vector<uint8_t>>(midi));
    ASSERT_TRUE(parsed.file) << parsed.error;
    EXPECT_EQ(parsed.file->tracks.size(), 17u);
    EXPECT_EQ(std::distance(fs::directory_iterator(exports), fs::directory_iterator()), 18);

    EXPECT_FALSE(fs::exists(audio_trap)) << "the export opened an audio output";

    // A second run restores the saved project from "state.toml" and exports it again: slow the
    // saved song down between the runs, and the export grows with it (a run that started from the
    // default project instead would export the first length again).
    const auto saved = read_song_file(project / "song.kmb");
    ASSERT_TRUE(std::holds_alternative<ProjectBinaryBundle>(saved));
    ProjectBinaryBundle slower = std::get<ProjectBinaryBundle>(saved);
    slower.bpm /= 2;
    slower.project_params[PARAM_TEMPO_INTEGER] =
        static_cast<uint8_t>(slower.project_params[PARAM_TEMPO_INTEGER] / 2);
    ASSERT_FALSE(write_file_replacing(project / "song.kmb", encode_song_file(slower)));
    const CommandRun again = run_export();
    ASSERT_EQ(again.exit_code, 0) << again.err;
    std::smatch m2;
    ASSERT_TRUE(std::regex_match(again.out, m2, status)) << again.out;
    EXPECT_EQ(m2[3].str(), m[3].str());
    EXPECT_NEAR(static_cast<double>(std::stoll(m2[2].str())), 2.0 * static_cast<double>(frames),
                0.05 * static_cast<double>(frames));
}

// The frame count of an "EXPORTED ..." status line (-1 without one).
sf_count_t status_frames(const std::string& status) {
    std::smatch m;
    if (!std::regex_search(status, m, std::regex(R"(^EXPORTED [0-9.]+s \((\d+)f\))"))) return -1;
    return static_cast<sf_count_t>(std::stoll(m[1].str()));
}

// Every file of an exports folder, by name.
std::map<std::string, std::string> exported_files(const fs::path& exports) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(exports))
        files[entry.path().filename().string()] = testing::text_of(entry.path());
    return files;
}

// The options on a project folder: --blocks 2 is the plain export, byte for byte (so sample for
// sample); --song renders the whole song and its tail into all seventeen WAV files.
TEST_F(ExportCommandTest, BlocksAndSongOptionsOfAProjectFolder) {
    ASSERT_EQ(run_export().exit_code, 0);  // the demo, saved
    const std::string folder = "projects/CHIP_SYNTH_16";
    const fs::path exports = work / folder / "exports";

    const CommandRun plain = testing::run_kilnmoth(work, outside.path(), {"--export", folder});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    const auto two_blocks = exported_files(exports);
    ASSERT_EQ(two_blocks.size(), 18u);
    const CommandRun blocks =
        testing::run_kilnmoth(work, outside.path(), {"--export", "--blocks", "2", folder});
    ASSERT_EQ(blocks.exit_code, 0) << blocks.err;
    EXPECT_EQ(blocks.out, plain.out);
    EXPECT_TRUE(exported_files(exports) == two_blocks);

    const CommandRun song = testing::run_kilnmoth(work, outside.path(), {"--export", "--song", folder});
    ASSERT_EQ(song.exit_code, 0) << song.err;
    EXPECT_TRUE(song.err.empty()) << song.err;  // no progress bar when stderr is not a terminal
    const sf_count_t frames = status_frames(song.out);
    EXPECT_GT(frames, 4 * status_frames(plain.out));  // the demo's song is far longer than two blocks
    for (const auto& [name, bytes] : exported_files(exports)) {
        if (!name.ends_with(".wav")) continue;
        EXPECT_EQ(summarise_wav(exports / name).frames, frames) << name;
    }
}

// On a terminal (a pseudo-terminal made by `script`, which merges the two streams) the progress
// bar comes first on one line, redrawn in place and last showing all 3.75 s rendered, then the
// status line as usual.
TEST_F(ExportCommandTest, OnATerminalTheProgressShowsAsABarBeforeTheStatusLine) {
    ASSERT_EQ(run_export().exit_code, 0);  // the demo, saved
    const fs::path log = outside.path() / "terminal.txt";
    const std::string export_command =
        testing::shell_quoted(KILNMOTH_BINARY_PATH) + " --export --blocks 2 projects/CHIP_SYNTH_16";
    const std::string command =
        "cd " + testing::shell_quoted(work.string()) +
        " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" +
        testing::shell_quoted(audio_trap.string()) + " timeout -s KILL 120 script -qec " +
        testing::shell_quoted(export_command) + " /dev/null </dev/null >" +
        testing::shell_quoted(log.string());
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string shown = testing::text_of(log);
    const std::regex bar_then_status(
        R"(^(\rEXPORT \[[#-]{30}\] +\d+%  \d+:\d\d\.\d)*\rEXPORT \[[#-]{30}\] +\d+%  0:03\.7\r\n)"
        R"(EXPORTED 3\.75s \(180000f\): .* -> projects/CHIP_SYNTH_16/exports\r\n$)");
    EXPECT_TRUE(std::regex_match(shown, bar_then_status)) << shown;
}

// SIGTERM (as Ctrl+C) cancels a running export: it says so, exits 1 and leaves no export file.
// The song is made an hour long, and the signal goes once the export's first temporary file exists.
TEST_F(ExportCommandTest, ASignalCancelsARunningExportAndLeavesNoFile) {
    ASSERT_EQ(run_export().exit_code, 0);  // the demo, saved
    const fs::path project = work / "projects" / "CHIP_SYNTH_16";
    const auto saved = read_song_file(project / "song.kmb");
    ASSERT_TRUE(std::holds_alternative<ProjectBinaryBundle>(saved));
    ProjectBinaryBundle slow = std::get<ProjectBinaryBundle>(saved);
    slow.bpm = 30.0f;
    slow.project_params[PARAM_TEMPO_INTEGER] = 30;
    slow.project_params[PARAM_GROOVE_EVEN] = 0xFF;
    slow.project_params[PARAM_GROOVE_ODD] = 0xFF;
    ASSERT_FALSE(write_file_replacing(project / "song.kmb", encode_song_file(slow)));
    fs::remove_all(project / "exports");

    const fs::path out = outside.path() / "out.txt";
    const fs::path err = outside.path() / "err.txt";
    const std::string script =
        "cd " + testing::shell_quoted(work.string()) + " || exit 9\n" +
        "env -u DISPLAY SDL_AUDIODRIVER=disk " + testing::shell_quoted(KILNMOTH_BINARY_PATH) +
        " --export --song projects/CHIP_SYNTH_16 >" + testing::shell_quoted(out.string()) + " 2>" +
        testing::shell_quoted(err.string()) + " &\n" +
        "pid=$!\n"
        "for i in $(seq 600); do ls projects/CHIP_SYNTH_16/.exports-new-*/master_mix.wav >/dev/null 2>&1 && "
        "break; sleep 0.05; done\n"
        "kill -TERM $pid\n"
        "wait $pid\n";
    const int status = std::system(("timeout -s KILL 120 sh -c " + testing::shell_quoted(script)).c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << testing::text_of(err);
    EXPECT_EQ(testing::text_of(err), "EXPORT ERR: CANCELLED\n");
    EXPECT_EQ(testing::text_of(out), "");
    // Neither an "exports" folder nor the staging folder it was rendering into is left.
    EXPECT_FALSE(fs::exists(project / "exports"));
    for (const auto& e : fs::directory_iterator(project))
        EXPECT_FALSE(e.path().filename().string().starts_with(".exports-")) << e.path();
}

TEST_F(ExportCommandTest, FailedExportPrintsTheErrorAndExitsWithOne) {
    ASSERT_EQ(run_export().exit_code, 0);
    const fs::path exports = work / "projects" / "CHIP_SYNTH_16" / "exports";
    fs::remove_all(exports);
    ASSERT_FALSE(write_file_replacing(exports, std::string_view("not a folder")));

    const CommandRun r = run_export();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(r.err.starts_with("EXPORT ERR: MKDIR EXPORT ERR: ")) << r.err;
}

}  // namespace
}  // namespace kilnmoth
