// Runs the real kilnmoth binary in a working directory, without a display and with SDL's disk audio
// driver armed, and takes snapshots of the files it leaves.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "persistence/file_io.h"

namespace kilnmoth::testing {

struct CommandRun {
    int exit_code = -1;  // 137 when the time limit killed it
    std::string out;
    std::string err;
};

inline std::string shell_quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string text_of(const std::filesystem::path& p) {
    auto r = read_file_text(p);
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : std::string();
}

// `logs` must lie outside `work` so the captured output does not show up in the working directory.
// A run that takes longer than the limit is killed (a hang fails the test instead of blocking it).
// shell_setup, when given, runs in the shell just before the program (a "ulimit", a "trap").
inline CommandRun run_kilnmoth(const std::filesystem::path& work, const std::filesystem::path& logs,
                               const std::vector<std::string>& args, int time_limit_seconds = 120,
                               const std::string& shell_setup = "") {
    std::filesystem::create_directories(logs);
    const std::filesystem::path out = logs / "out.txt";
    const std::filesystem::path err = logs / "err.txt";
    std::string command = "cd " + shell_quoted(work.string()) + " && " +
                          (shell_setup.empty() ? std::string() : shell_setup + " && ") +
                          "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" +
                          shell_quoted((logs / "audio_out.raw").string()) + " timeout -s KILL " +
                          std::to_string(time_limit_seconds) + " " + shell_quoted(KILNMOTH_BINARY_PATH);
    for (const std::string& a : args) command += " " + shell_quoted(a);
    command += " >" + shell_quoted(out.string()) + " 2>" + shell_quoted(err.string());
    const int status = std::system(command.c_str());
    CommandRun r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = text_of(out);
    r.err = text_of(err);
    return r;
}

// The binary started in `work` without a shell (so signals reach the program itself), with the same
// environment as run_kilnmoth; stdout and stderr go to `log`. Returns its process id.
inline pid_t spawn_kilnmoth(const std::filesystem::path& work, const std::filesystem::path& log,
                            const std::vector<std::string>& args) {
    std::vector<std::string> argv_text = {KILNMOTH_BINARY_PATH};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    const std::string audio = "SDL_DISKAUDIOFILE=" + (log.parent_path() / "audio_out.raw").string();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::chdir(work.c_str()) != 0 || out < 0) ::_exit(127);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::putenv(const_cast<char*>(audio.c_str()));
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// The exit code of a spawned run once it ends; -1 when a signal ended it.
inline int wait_for_exit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every entry under root by relative path: a file's bytes, "<dir>" for a folder, "<other>" for
// anything else. Equal snapshots mean nothing was written, created or removed.
inline std::map<std::string, std::string> snapshot_tree(const std::filesystem::path& root) {
    std::map<std::string, std::string> tree;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != decltype(it)(); ++it) {
        const std::string rel = std::filesystem::relative(it->path(), root).string();
        if (it->is_symlink()) {
            tree[rel] = "<link " + std::filesystem::read_symlink(it->path()).string() + ">";
            it.disable_recursion_pending();
        } else if (it->is_directory()) {
            tree[rel] = "<dir>";
        } else if (it->is_regular_file()) {
            tree[rel] = text_of(it->path());
        } else {
            tree[rel] = "<other>";
        }
    }
    return tree;
}

}  // namespace kilnmoth::testing
