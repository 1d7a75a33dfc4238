// Real Environment and Clock: the process environment, the file system and the steady clock.
#pragma once

#include "platform/environment.h"

namespace kilnmoth {

class PosixEnvironment final : public Environment {
  public:
    std::optional<std::string> var(std::string_view name) const override;
    std::vector<std::string> var_names() const override;
    void set_var(std::string_view name, std::string_view value) override;  // main thread only
    bool path_exists(const std::string& path) const override;
    std::optional<std::string> read_small_file(const std::string& path, std::size_t max_bytes) const override;
    std::optional<std::string> write_file(const std::string& path, std::string_view bytes) override;
    std::optional<std::string> canonical_path(const std::string& path) const override;
    std::optional<std::string> executable_path() const override;
};

class SteadyClock final : public Clock {
  public:
    std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace kilnmoth
