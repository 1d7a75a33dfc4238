#include "state/rescue_song.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "persistence/project_binary_bundle.h"
#include "persistence/project_folder_names.h"
#include "persistence/song_backups.h"
#include "persistence/song_file_codec.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

// Far more than one second's closes can take.
constexpr int MAX_NAME_ATTEMPTS = 1000;

std::string errno_text(int err) {
    return std::generic_category().message(err != 0 ? err : EIO);
}

// The names the project's next save would record, so that the rescued song finds its samples
// when it is copied back into the project folder.
SampleFilenames rescue_sample_names(const TrackerModel& model) {
    SampleFilenames names;
    for (std::size_t i = 0; i < model.sample_bank.size(); ++i) {
        const SampleSlotData& slot = model.sample_bank[i];
        if (!slot.names_a_file() || slot.name.empty()) continue;
        names[i] =
            !slot.used() && is_plain_folder_name(slot.name) ? slot.name : safe_sample_file_name(slot.name);
    }
    return names;
}

// Creates the file (never opening one that exists) and writes all of it to disk. The error is
// errno's value (EEXIST for a taken name) or 0 on success.
int write_new_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    errno = 0;
    std::FILE* f = std::fopen(path.string().c_str(), "wbx");  // "x": fails when the name exists
    if (f == nullptr) return errno != 0 ? errno : EIO;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
    int err = ok ? 0 : (errno != 0 ? errno : EIO);
#ifndef _WIN32
    if (ok && ::fsync(fileno(f)) != 0) {
        ok = false;
        err = errno;
    }
#endif
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno != 0 ? errno : EIO;
    }
    if (!ok) {
        std::error_code ignored;
        fs::remove(path, ignored);  // a partial rescue file would only mislead
    }
    return err;
}

}  // namespace

std::string rescue_file_name(std::string_view project_folder, std::chrono::system_clock::time_point when,
                             int attempt) {
    return timestamped_file_name(std::string(project_folder) + "-", when, attempt, ".kmb");
}

std::variant<fs::path, std::string> write_rescue_song(const TrackerModel& model, const fs::path& rescue_dir,
                                                      std::chrono::system_clock::time_point now) {
    std::error_code ec;
    fs::create_directories(rescue_dir, ec);
    if (ec) return "RESCUE ERR: " + rescue_dir.string() + ": " + ec.message();
    const std::vector<uint8_t> song =
        encode_song_file(make_project_bundle(model.project, rescue_sample_names(model)));
    const std::string folder = project_folder_of(model);
    for (int attempt = 1; attempt <= MAX_NAME_ATTEMPTS; ++attempt) {
        const fs::path path = rescue_dir / rescue_file_name(folder, now, attempt);
        const int err = write_new_file(path, song);
        if (err == 0) return path;
        if (err != EEXIST) return "RESCUE ERR: " + path.string() + ": " + errno_text(err);
    }
    return "RESCUE ERR: " + rescue_dir.string() + ": NO FREE NAME";
}

}  // namespace kilnmoth
