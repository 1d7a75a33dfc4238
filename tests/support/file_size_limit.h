// A full disk, made without privileges: while one of these lives, no file of this process may grow
// past `bytes` (RLIMIT_FSIZE), so a write beyond it fails as it would on a disk without space
// ("File too large" instead of "No space left on device"). SIGXFSZ is ignored meanwhile, so the
// write returns an error instead of ending the process.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace kilnmoth::testing {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(uint64_t bytes) {
        previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previous_signal_)(int) = SIG_DFL;
};

}  // namespace kilnmoth::testing
