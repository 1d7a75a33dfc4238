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

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::optional<fs::path> find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir) / name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// A child process started with fork and exec, killed and reaped when the handle goes.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const fs::path& cwd,
          const std::vector<std::string>& env_overrides, const fs::path& log, int keep_fd = -1) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        for (const std::string& kv : env_overrides) ::putenv(const_cast<char*>(kv.c_str()));
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keep_fd) ::close(fd);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ~Child() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // The exit status once the child has exited within the timeout.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!status_ && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = status;
            else
                std::this_thread::sleep_for(20ms);
        }
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

std::string run_capture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
        ::pclose(p);
    }
    return out;
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GuiEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        xvfb_ = find_on_path("Xvfb");
        xdotool_ = find_on_path("xdotool");
        if (!xvfb_ || !xdotool_)
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup-deps.sh installs them)";
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("kilnmoth_e2e_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        kilnmoth_.reset();
        xserver_.reset();
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
    }

    // Starts Xvfb on the first free display and returns its name (":N").
    std::string start_xvfb() {
        int fds[2];
        if (::pipe(fds) != 0) return {};
        xserver_ = std::make_unique<Child>(
            std::vector<std::string>{xvfb_->string(), "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     "1400x900x24", "-nolisten", "tcp"},
            dir_, std::vector<std::string>{}, dir_ / "xvfb.log", fds[1]);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        return number.empty() ? std::string() : ":" + number;
    }

    std::string xdotool(const std::string& args) {
        return run_capture("DISPLAY=" + display_ + " " + xdotool_->string() + " " + args + " 2>/dev/null");
    }

    // Starts the program in dir_, types over the demo song (track 2: row 1 becomes 1A, row 2 becomes
    // 42), hops to the Chain screen, runs before_sigterm and sends SIGTERM; `code` receives the exit
    // code.
    void type_edits_then_sigterm(std::optional<int>* code, const std::function<void()>& before_sigterm = {}) {
        display_ = start_xvfb();
        ASSERT_FALSE(display_.empty()) << read_text(dir_ / "xvfb.log");

        kilnmoth_ = std::make_unique<Child>(
            std::vector<std::string>{KILNMOTH_BINARY_PATH}, dir_,
            std::vector<std::string>{"DISPLAY=" + display_, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0",
                                     // Faster than real time: the output would grow by megabytes a second.
                                     "SDL_DISKAUDIOFILE=/dev/null",
                                     // Under the sanitizer build: Mesa's GPU drivers and D-Bus keep memory
                                     // until exit by design, which leak checking would report as our failure.
                                     "ASAN_OPTIONS=detect_leaks=0"},
            dir_ / "kilnmoth.log");

        std::string window;
        for (auto until = std::chrono::steady_clock::now() + 60s;
             window.empty() && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(200ms);
            window = xdotool("search --name '^Kilnmoth v" KILNMOTH_VERSION "$'");
            ASSERT_FALSE(kilnmoth_->wait_exit(0ms).has_value()) << read_text(dir_ / "kilnmoth.log");
        }
        ASSERT_FALSE(window.empty()) << read_text(dir_ / "kilnmoth.log");
        window = window.substr(0, window.find('\n'));
        std::this_thread::sleep_for(500ms);

        xdotool("windowfocus --sync " + window);
        xdotool("key space");  // only dismisses the splash
        std::this_thread::sleep_for(300ms);
        // Over the demo song: track 2, row 1 becomes 1A, row 2 becomes 42. Then SHIFT+Right hops to the
        // Chain screen.
        xdotool("key --delay 40 Right 1 a Down 4 2 shift+Right");
        std::this_thread::sleep_for(500ms);

        if (before_sigterm) before_sigterm();
        ::kill(kilnmoth_->pid(), SIGTERM);
        *code = kilnmoth_->wait_exit(30s);
        ASSERT_TRUE(code->has_value()) << "no exit after SIGTERM\n" << read_text(dir_ / "kilnmoth.log");
    }

    std::optional<fs::path> xvfb_, xdotool_;
    fs::path dir_;
    std::string display_;
    std::unique_ptr<Child> xserver_;
    std::unique_ptr<Child> kilnmoth_;
};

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
