#include "persistence/export_set_swap.h"

#include <random>
#include <system_error>
#include <vector>

#include "persistence/export_output_names.h"

namespace kilnmoth {

namespace fs = std::filesystem;

namespace {

constexpr int NAME_ATTEMPTS = 16;

// ".exports-new-", ".exports-ready-", ".exports-old-": a render in progress (or cut short), a
// finished set waiting to be swapped in, and a previous set on its way out.
std::string swap_prefix(const fs::path& exports_dir, const char* stage) {
    return "." + exports_dir.filename().string() + "-" + stage + "-";
}

fs::path swap_name(const fs::path& exports_dir, const char* stage) {
    thread_local std::mt19937 generator{std::random_device{}()};
    return exports_dir.parent_path() /
           (swap_prefix(exports_dir, stage) + std::to_string(current_process_id()) + "-" +
            std::to_string(generator()));
}

std::optional<FileError> rename_folder(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) return FileError{ec.message()};
    sync_folder_of(to);
    return std::nullopt;
}

// Folders beside exports_dir of one stage.
std::vector<fs::path> swap_folders(const fs::path& exports_dir, const char* stage) {
    std::vector<fs::path> found;
    const std::string prefix = swap_prefix(exports_dir, stage);
    std::error_code ec;
    fs::directory_iterator it(exports_dir.parent_path(), ec);
    if (ec) return found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code entry_ec;
        if (it->path().filename().string().starts_with(prefix) && it->is_directory(entry_ec))
            found.push_back(it->path());
    }
    return found;
}

// Moves every entry of the old set whose name the new set does not have and that no export writes
// (the user's own files): an old set's files in another format are not carried over as the user's.
void carry_user_files(const fs::path& old_set, const fs::path& exports_dir) {
    std::error_code ec;
    fs::directory_iterator it(old_set, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (is_export_output_name(it->path().filename().string())) continue;
        const fs::path into = exports_dir / it->path().filename();
        std::error_code entry_ec;
        if (fs::exists(fs::symlink_status(into, entry_ec))) continue;
        fs::rename(it->path(), into, entry_ec);
    }
    sync_folder_of(exports_dir / ".");
}

void remove_old_set(const fs::path& old_set, const fs::path& exports_dir) {
    carry_user_files(old_set, exports_dir);
    std::error_code ignored;
    fs::remove_all(old_set, ignored);
}

}  // namespace

std::variant<fs::path, FileError> create_export_staging(const fs::path& exports_dir) {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const fs::path staging = swap_name(exports_dir, "new");
        std::error_code ec;
        if (fs::create_directory(staging, ec)) return staging;
        if (ec) return FileError{ec.message()};
    }
    return FileError{std::make_error_code(std::errc::file_exists).message()};
}

bool is_export_swap_folder_name(const std::string& name) {
    for (const char* stage : {"-new-", "-ready-", "-old-"})
        if (name.starts_with(".") && name.find(stage) != std::string::npos) return true;
    return false;
}

std::optional<FileError> swap_in_export_set(const fs::path& staging, const fs::path& exports_dir,
                                            const ExportSwapStop& stop) {
    const auto stopped = [&](ExportSwapStep step) { return stop && stop(step); };
    sync_folder_of(staging / ".");
    if (stopped(ExportSwapStep::MarkReady)) return std::nullopt;
    const fs::path ready = swap_name(exports_dir, "ready");
    if (auto e = rename_folder(staging, ready)) return e;

    std::error_code ec;
    const bool had_old = fs::exists(fs::symlink_status(exports_dir, ec));
    const fs::path old_set = swap_name(exports_dir, "old");
    if (stopped(ExportSwapStep::MoveOldAside)) return std::nullopt;
    if (had_old) {
        if (auto e = rename_folder(exports_dir, old_set)) {
            std::error_code ignored;
            fs::remove_all(ready, ignored);
            return e;
        }
    }
    if (stopped(ExportSwapStep::MoveNewIn)) return std::nullopt;
    if (auto e = rename_folder(ready, exports_dir)) {
        if (had_old) (void)rename_folder(old_set, exports_dir);  // the old set goes back
        std::error_code ignored;
        fs::remove_all(ready, ignored);
        return e;
    }
    if (!had_old) return std::nullopt;
    if (stopped(ExportSwapStep::CarryUserFiles)) return std::nullopt;
    carry_user_files(old_set, exports_dir);
    if (stopped(ExportSwapStep::RemoveOld)) return std::nullopt;
    std::error_code ignored;
    fs::remove_all(old_set, ignored);
    return std::nullopt;
}

void finish_interrupted_export_swap(const fs::path& exports_dir) {
    std::error_code ignored;
    for (const fs::path& unfinished : swap_folders(exports_dir, "new")) fs::remove_all(unfinished, ignored);

    // A ready set is complete and newer than whatever "exports" holds: finish its swap.
    for (const fs::path& ready : swap_folders(exports_dir, "ready")) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(exports_dir, ec))) {
            if (rename_folder(exports_dir, swap_name(exports_dir, "old"))) continue;
        }
        if (rename_folder(ready, exports_dir)) return;  // both stay for the next try
    }
    for (const fs::path& old_set : swap_folders(exports_dir, "old")) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(exports_dir, ec)))
            remove_old_set(old_set, exports_dir);
        else
            (void)rename_folder(old_set, exports_dir);  // the swap never got its new set in: keep the old
    }
}

}  // namespace kilnmoth
