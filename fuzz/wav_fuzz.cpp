// Random bytes through the WAV reader: it must return samples or an error text, never crash,
// hang or allocate without bound, and every sample it returns must be in range.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "sampler/preallocated_sample_pool.h"
#include "sampler/wav_io.h"

namespace {

// The input as a file without touching the disk: an anonymous memory file opened by its path.
int memory_file() {
    static const int fd = memfd_create("kilnmoth_wav_fuzz", 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memory_file();
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    const kilnmoth::WavLoadResult result = kilnmoth::load_wav_resampled_48k(path);
    if (const auto* samples = std::get_if<std::vector<float>>(&result)) {
        if (samples->size() > static_cast<size_t>(kilnmoth::MAX_SAMPLE_FRAMES)) __builtin_trap();
        for (const float x : *samples) {
            if (!(x >= -1.2f && x <= 1.2f)) __builtin_trap();  // also catches NaN
        }
    } else if (std::get<std::string>(result).rfind("WAV OPEN ERR: ", 0) != 0) {
        __builtin_trap();
    }
    return 0;
}
