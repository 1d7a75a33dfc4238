// The real program under Xvfb: a child-process handle, Xvfb on a free display, xdotool to find
// windows and type keys. The fixture skips when Xvfb or xdotool is not installed.
#pragma once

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
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kilnmoth::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::optional<fs::path> find_on_path(const std::string& name) {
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

inline std::string run_capture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
        ::pclose(p);
    }
    return out;
}

inline std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The environment of a window run: the display, SDL's disk audio thrown away as fast as it comes.
inline std::vector<std::string> window_environment(const std::string& display) {
    return {"DISPLAY=" + display, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0",
            // Faster than real time: the output would grow by megabytes a second.
            "SDL_DISKAUDIOFILE=/dev/null",
            // Under the sanitizer build: Mesa's GPU drivers and D-Bus keep memory until exit by
            // design, which leak checking would report as our failure.
            "ASAN_OPTIONS=detect_leaks=0"};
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

        kilnmoth_ = std::make_unique<Child>(std::vector<std::string>{KILNMOTH_BINARY_PATH}, dir_,
                                            window_environment(display_), dir_ / "kilnmoth.log");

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

}  // namespace kilnmoth::testing
