// A JACK server with the dummy driver for tests that need real MIDI ports. It is started as a child
// process and stopped by its process id.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <variant>

extern char** environ;

namespace kilnmoth::testing {

class JackServer {
  public:
    // The server with periods of `period_frames` at 48 kHz, or the reason it could not start. A
    // real-time server, where the system allows one, keeps its periods on time on a busy machine.
    // A server of its own name (this process's clients are pointed at it) is not disturbed by the
    // default server of another test run on the same machine.
    static std::variant<std::unique_ptr<JackServer>, std::string> start(int period_frames = 256,
                                                                        bool realtime = false,
                                                                        const std::string& name = "default") {
        // Clients must find the server started here.
        if (name == "default") {
            ::unsetenv("JACK_DEFAULT_SERVER");
        } else {
            ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        }
        ::signal(SIGPIPE, SIG_IGN);  // a client talking to a dying server must not end the test
        const std::string socket = server_dir(name) + "/jack_0";
        if (exists(socket)) return "a JACK server is already running (" + socket + ")";

        char log_template[] = "/tmp/kilnmoth-jackd-XXXXXX";
        const int log_fd = ::mkstemp(log_template);
        if (log_fd < 0) return std::string("cannot create a log file for jackd");
        ::close(log_fd);
        const std::string log_path = log_template;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_path.c_str(), O_WRONLY | O_TRUNC, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const std::string period = std::to_string(period_frames);
        // "-c s": periods timed by the system's monotonic clock, not by a cycle counter whose rate
        // jackd guesses from the CPU's nominal frequency (1.7 % off on these machines).
        const char* argv[] = {"jackd", "-n",    name.c_str(), realtime ? "--realtime" : "--no-realtime",
                              "-c",    "s",     "-d",         "dummy",
                              "-r",    "48000", "-p",         period.c_str(),
                              nullptr};
        pid_t pid = -1;
        const int spawned =
            ::posix_spawnp(&pid, "jackd", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ::unlink(log_path.c_str());
            return std::string("jackd cannot be started (is it installed?)");
        }

        auto server = std::unique_ptr<JackServer>(new JackServer(pid, log_path, name));
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!exists(socket)) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                server->pid_ = -1;
                return "jackd exited at start: " + server->log_tail();
            }
            if (std::chrono::steady_clock::now() > give_up)
                return "jackd did not come up: " + server->log_tail();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return server;
    }

    ~JackServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (::waitpid(pid_, &status, WNOHANG) != pid_) {
                if (std::chrono::steady_clock::now() > give_up) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            remove_leftovers(name_);
        }
        ::unlink(log_path_.c_str());
    }

    // How often `needle` occurs in the server's log so far.
    int count_in_log(const std::string& needle) const {
        std::ifstream in(log_path_);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        int count = 0;
        for (std::size_t at = s.find(needle); at != std::string::npos; at = s.find(needle, at + 1)) ++count;
        return count;
    }

    std::string log_tail() const {
        std::ifstream in(log_path_);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        return s.size() > 400 ? s.substr(s.size() - 400) : s;
    }

  private:
    JackServer(pid_t pid, std::string log_path, std::string name)
        : pid_(pid), log_path_(std::move(log_path)), name_(std::move(name)) {}

    static std::string user_dir() { return "/dev/shm/jack-" + std::to_string(::getuid()); }
    static std::string server_dir(const std::string& name) { return user_dir() + "/" + name; }
    static bool exists(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }

    // jackd removes its own folder on a clean stop, not when killed; the folder did not exist before
    // this server started, so it is ours to remove. The small shared-memory registry segment stays:
    // the next server reuses it.
    static void remove_leftovers(const std::string& name) {
        std::error_code ignored;
        std::filesystem::remove_all(server_dir(name), ignored);
        std::filesystem::remove(user_dir(), ignored);  // only when empty
    }

    pid_t pid_;
    std::string log_path_;
    std::string name_;
};

}  // namespace kilnmoth::testing
