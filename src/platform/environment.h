// The operating-system services that steer behaviour: environment variables, small files, paths
// and monotonic time. Logic takes these interfaces so every branch runs against a fake in tests;
// the real adapters live in posix_environment.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/utf8_text.h"  // is_valid_utf8

namespace kilnmoth {

class Environment {
  public:
    virtual ~Environment() = default;

    // Raw bytes of a variable, nullopt when it does not exist. Use unicode_var() where a value
    // that is not valid UTF-8 must count as unset.
    virtual std::optional<std::string> var(std::string_view name) const = 0;
    virtual std::vector<std::string> var_names() const = 0;  // every variable's name
    virtual void set_var(std::string_view name, std::string_view value) = 0;

    // True when the path can be examined (stat succeeds, symbolic links followed).
    virtual bool path_exists(const std::string& path) const = 0;
    // Whole file contents, nullopt when it cannot be read or is larger than max_bytes.
    virtual std::optional<std::string> read_small_file(const std::string& path,
                                                       std::size_t max_bytes) const = 0;
    // Creates or replaces the file whole; the error text on failure.
    virtual std::optional<std::string> write_file(const std::string& path, std::string_view bytes) = 0;
    // Absolute path with every link and "." / ".." resolved; nullopt when the path does not exist.
    virtual std::optional<std::string> canonical_path(const std::string& path) const = 0;
    // Absolute path of the running executable (/proc/self/exe), nullopt when unknown.
    virtual std::optional<std::string> executable_path() const = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point now() const = 0;  // monotonic, any thread
};

// The variable's value when it exists and is valid UTF-8; anything else counts as unset.
std::optional<std::string> unicode_var(const Environment& env, std::string_view name);

}  // namespace kilnmoth
