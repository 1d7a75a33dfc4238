#include "persistence/project_folders.h"

#include <algorithm>
#include <system_error>

#include "persistence/project_folder_names.h"
#include "project/utf8_text.h"

namespace kilnmoth {

namespace fs = std::filesystem;

std::vector<std::string> list_saved_projects(const fs::path& base) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(base, ec);
    if (ec) return names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code entry_ec;
        if (!it->is_directory(entry_ec) || entry_ec) continue;
        const std::string name = it->path().filename().string();
        if (!is_valid_utf8(name)) continue;
        const fs::file_status song = fs::symlink_status(it->path() / SONG_FILE_NAME, entry_ec);
        if (entry_ec || !fs::exists(song)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Whether base holds an entry of exactly this name, byte for byte. A file system that ignores case
// (or normalises names) would otherwise let "Lead" reach the folder "lead".
bool has_entry_named(const fs::path& base, std::string_view name) {
    std::error_code ec;
    fs::directory_iterator it(base, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        if (it->path().filename().string() == name) return true;
    }
    return false;
}

}  // namespace

PersistResult delete_project_by_name(const fs::path& base, std::string_view name) {
    // The name is the folder's own, as the list shows it: " lead" is never the folder "lead".
    const std::string exact(name);
    if (!is_plain_folder_name(exact) || trim_white_space(exact).empty())
        return PersistResult::failure("INVALID PROJECT NAME");
    const fs::path folder = base / exact;
    std::error_code ec;
    // symlink_status: a link is removed as a link, never followed.
    if (!has_entry_named(base, exact) || !fs::exists(fs::symlink_status(folder, ec)))
        return PersistResult::failure("PROJECT NOT FOUND: " + exact);
    fs::remove_all(folder, ec);
    if (ec) return PersistResult::failure("DELETE DIR ERR: " + ec.message());
    return PersistResult::success("DELETED projects/" + exact);
}

}  // namespace kilnmoth
