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
    // The server, or the reason it could not start.
    static std::variant<std::unique_ptr<JackServer>, std::string> start() {
        ::unsetenv("JACK_DEFAULT_SERVER");  // clients must find the server started here
        ::signal(SIGPIPE, SIG_IGN);         // a client talking to a dying server must not end the test
        const std::string socket = server_dir() + "/jack_0";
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
        const char* argv[] = {"jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256", nullptr};
        pid_t pid = -1;
        const int spawned =
            ::posix_spawnp(&pid, "jackd", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ::unlink(log_path.c_str());
            return std::string("jackd cannot be started (is it installed?)");
        }

        auto server = std::unique_ptr<JackServer>(new JackServer(pid, log_path));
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
            remove_leftovers();
        }
        ::unlink(log_path_.c_str());
    }

    std::string log_tail() const {
        std::ifstream in(log_path_);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        return s.size() > 400 ? s.substr(s.size() - 400) : s;
    }

  private:
    JackServer(pid_t pid, std::string log_path) : pid_(pid), log_path_(std::move(log_path)) {}

    static std::string user_dir() { return "/dev/shm/jack-" + std::to_string(::getuid()); }
    static std::string server_dir() { return user_dir() + "/default"; }
    static bool exists(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }

    // jackd removes its own folder on a clean stop, not when killed; the folder did not exist before
    // this server started, so it is ours to remove. The small shared-memory registry segment stays:
    // the next server reuses it.
    static void remove_leftovers() {
        std::error_code ignored;
        std::filesystem::remove_all(server_dir(), ignored);
        std::filesystem::remove(user_dir(), ignored);  // only when empty
    }

    pid_t pid_;
    std::string log_path_;
};

}  // namespace kilnmoth::testing
