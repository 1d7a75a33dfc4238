/*
 * Keeps a timestamped copy of a project's song file when a save is about to replace it with
 * different bytes, then trims old copies. The save calls in before it writes the song, and an
 * error returned here ends that save with the old song still in place. File names are the only
 * record of a backup's age: one function builds them from a UTC time and an attempt number, and
 * another parses them back so that pruning can order them. Files whose names don't parse are not
 * counted or removed.
 */
#include "persistence/song_backups.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <system_error>
#include <vector>

#include "persistence/project_folders.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

constexpr int MAX_NAME_ATTEMPTS = 1000;
// Prefix and extension serve both naming and parsing; if either changes, backups already on disk
// stop being recognised and are no longer pruned.
constexpr std::string_view PREFIX = "song-";
constexpr std::string_view EXTENSION = ".kmb";
constexpr size_t STAMP_LENGTH = 15;  // YYYYMMDD-HHMMSS

// A backup's place in time: its stamp, then its suffix number (no suffix counts as 1).
struct BackupAge {
    // The comparison goes by member order, so the stamp must stay first. Its fixed-width digits
    // make text order the same as time order.
    std::string stamp;
    int attempt = 1;
    auto operator<=>(const BackupAge&) const = default;
};

bool all_digits(std::string_view s) {
    // Empty text is refused, so a name ending in a bare "-" after the stamp is no backup.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The age of a file named as song_backup_file_name names it; nothing for any other name.
std::optional<BackupAge> backup_age(std::string_view name) {
    if (!name.starts_with(PREFIX) || !name.ends_with(EXTENSION)) return std::nullopt;
    name.remove_prefix(PREFIX.size());
    name.remove_suffix(EXTENSION.size());
    // Must come before the fixed positions below are read: stamp[8] and substr(9) need the full 15
    // characters.
    if (name.size() < STAMP_LENGTH) return std::nullopt;
    const std::string_view stamp = name.substr(0, STAMP_LENGTH);
    if (!all_digits(stamp.substr(0, 8)) || stamp[8] != '-' || !all_digits(stamp.substr(9)))
        return std::nullopt;
    BackupAge age{std::string(stamp), 1};
    std::string_view rest = name.substr(STAMP_LENGTH);
    if (rest.empty()) return age;
    if (rest.front() != '-' || !all_digits(rest.substr(1))) return std::nullopt;
    rest.remove_prefix(1);
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), age.attempt);
    // A number too large for int is refused, and so is "-1", since the first attempt has no
    // suffix. "song-20240102-030405-3.kmb" gives stamp "20240102-030405" and attempt 3.
    if (ec != std::errc() || end != rest.data() + rest.size() || age.attempt < 2) return std::nullopt;
    return age;
}

bool same_bytes(const fs::path& file, std::span<const uint8_t> bytes) {
    const auto old = read_file_bytes(file, MAX_SONG_FILE_BYTES);
    const auto* old_bytes = std::get_if<std::vector<uint8_t>>(&old);
    // An old file that cannot be read to compare is kept all the same.
    return old_bytes != nullptr &&
           std::equal(old_bytes->begin(), old_bytes->end(), bytes.begin(), bytes.end());
}

// Removes the oldest backups beyond the kept count; the one just made always stays, even when
// the clock was set back and older stamps look newer.
void prune_backups(const fs::path& folder, const std::string& just_made) {
    std::vector<std::pair<BackupAge, fs::path>> backups;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == just_made) continue;
        if (auto age = backup_age(name)) backups.emplace_back(std::move(*age), it->path());
    }
    // The new backup is not in the list but takes one of the 20 places. With 20 others, only index
    // 19, the oldest, is removed.
    const size_t others_kept = SONG_BACKUPS_KEPT - 1;
    if (backups.size() <= others_kept) return;
    // Newest first; attempts compare as numbers, so "-10" counts as newer than "-9".
    std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = others_kept; i < backups.size(); ++i) {
        std::error_code ignored;
        fs::remove(backups[i].second, ignored);
    }
}

}  // namespace

std::string timestamped_file_name(std::string_view stem, std::chrono::system_clock::time_point when,
                                  int attempt, std::string_view extension) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
#ifdef _WIN32
    // The two platform calls take their arguments in opposite order.
    gmtime_s(&utc, &t);
#else
    gmtime_r(&t, &utc);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string name = std::string(stem) + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + std::string(extension);
}

std::string song_backup_file_name(std::chrono::system_clock::time_point when, int attempt) {
    return timestamped_file_name(PREFIX, when, attempt, EXTENSION);
}

std::optional<FileError> keep_song_backup(const fs::path& project_folder, std::span<const uint8_t> new_song,
                                          std::chrono::system_clock::time_point now) {
    const fs::path song = project_folder / SONG_FILE_NAME;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(song, ec))) return std::nullopt;  // a first save replaces nothing
    // Saving an unchanged song adds no backup, so repeated saves don't push older versions out.
    if (same_bytes(song, new_song)) return std::nullopt;

    const fs::path folder = project_folder / BACKUPS_FOLDER_NAME;
    fs::create_directories(folder, ec);
    if (ec) return FileError{ec.message()};
    for (int attempt = 1; attempt <= MAX_NAME_ATTEMPTS; ++attempt) {
        const std::string name = song_backup_file_name(now, attempt);
        const fs::path target = folder / name;
        // The link itself is checked, so even a dangling symlink counts as a taken name.
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        if (auto err = copy_file_replacing(song, target)) return err;
        // Pruning waits until the copy has succeeded, so a failed copy costs no older backup.
        prune_backups(folder, name);
        return std::nullopt;
    }
    return FileError{"no free backup name"};
}

}  // namespace kilnmoth
