// In-memory Environment and Clock for unit tests: variables, files and paths are plain maps, so a
// test states exactly what the process would see.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/environment.h"

namespace kilnmoth {

// Answers environment queries from public members that a test fills in or inspects directly.
// Written files go into the same map that reads and existence checks use, so a write is visible to
// later calls. FakeClock does the same for time, which stands still until the test moves it.
class FakeEnvironment : public Environment {
  public:
    // The transparent comparator lets var look up a string_view without building a string.
    std::map<std::string, std::string, std::less<>> vars;
    std::map<std::string, std::string> files;  // readable files by path; written files land here
    std::set<std::string> paths;               // further paths that exist but cannot be read
    std::string working_dir = "/home/deck/kilnmoth";
    std::optional<std::string> executable;
    bool fail_writes = false;
    int write_count = 0;

    std::optional<std::string> var(std::string_view name) const override {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> var_names() const override {
        std::vector<std::string> names;
        for (const auto& [name, value] : vars) names.push_back(name);
        return names;
    }
    void set_var(std::string_view name, std::string_view value) override { vars[std::string(name)] = value; }
    bool path_exists(const std::string& path) const override {
        return files.contains(path) || paths.contains(path);
    }
    // A file longer than max_bytes gives nullopt, just like a missing one; a file of exactly
    // max_bytes is returned.
    std::optional<std::string> read_small_file(const std::string& path,
                                               std::size_t max_bytes) const override {
        const auto it = files.find(path);
        if (it == files.end() || it->second.size() > max_bytes) return std::nullopt;
        return it->second;
    }
    // The result is the error text, so nullopt means success. A refused write leaves both files
    // and write_count untouched.
    std::optional<std::string> write_file(const std::string& path, std::string_view bytes) override {
        if (fail_writes) return std::string("Permission denied");
        ++write_count;
        files[path] = bytes;
        return std::nullopt;
    }
    // The path is looked up exactly as given before working_dir is prefixed, so a relative path
    // must be stored in relative form. Dot segments are not resolved.
    std::optional<std::string> canonical_path(const std::string& path) const override {
        if (!path_exists(path)) return std::nullopt;
        return path.starts_with('/') ? path : working_dir + "/" + path;
    }
    std::optional<std::string> executable_path() const override { return executable; }
};

class FakeClock : public Clock {
  public:
    std::chrono::steady_clock::time_point current{};
    std::chrono::steady_clock::time_point now() const override { return current; }
    void advance(std::chrono::steady_clock::duration d) { current += d; }
};

}  // namespace kilnmoth
