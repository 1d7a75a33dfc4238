/*
 * Implements Environment with C library and POSIX calls. set_var changes the same process
 * environment that var and var_names read, and results are copied into strings so they do not
 * depend on the system's storage. write_file hands over to write_file_replacing, while small reads
 * use stdio with a size cap.
 */
#include "platform/posix_environment.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/durable_file.h"

extern char** environ;

namespace kilnmoth {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::optional<std::string> PosixEnvironment::var(std::string_view name) const {
    // The copy into a string supplies the terminating zero that a string_view may lack.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::vector<std::string> PosixEnvironment::var_names() const {
    std::vector<std::string> names;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // "PATH=/bin" gives "PATH"; an entry without '=' is kept whole, as find then returns npos.
        names.emplace_back(text.substr(0, text.find('=')));
    }
    return names;
}

void PosixEnvironment::set_var(std::string_view name, std::string_view value) {
    ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

bool PosixEnvironment::path_exists(const std::string& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<std::string> PosixEnvironment::read_small_file(const std::string& path,
                                                             std::size_t max_bytes) const {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::string contents;
    char chunk[4096];
    while (true) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        contents.append(chunk, got);
        // Checked after each chunk, so an oversized file is given up at most one chunk past the
        // limit.
        if (contents.size() > max_bytes) return std::nullopt;
        // A short count means the end or an error; ferror below tells them apart. A file of
        // exactly 4096 bytes takes a second read that returns 0.
        if (got < sizeof chunk) break;
    }
    if (std::ferror(file.get())) return std::nullopt;
    return contents;
}

std::optional<std::string> PosixEnvironment::write_file(const std::string& path, std::string_view bytes) {
    // Replaced whole, so a killed start never leaves Steam a half-written manifest.
    if (std::optional<FileError> e = write_file_replacing(path, bytes)) return e->description;
    return std::nullopt;
}

std::optional<std::string> PosixEnvironment::canonical_path(const std::string& path) const {
    // Given a null buffer, realpath allocates the result with malloc, so it has to go back through
    // free.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}

std::optional<std::string> PosixEnvironment::executable_path() const {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A result that fills the whole buffer may have been cut short.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return std::nullopt;
    // readlink adds no terminating zero, so the length has to be passed along.
    return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace kilnmoth
