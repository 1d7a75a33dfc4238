// The headless export: the same start-up as the window (minus window, audio output, microphone, MIDI
// ports and Steam, none of which an export needs), then the Project screen's export action; or one
// project folder exported as it is on disk. A progress bar on a terminal; SIGINT or SIGTERM cancels.
#include "main/export_command.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "main/export_progress_bar.h"
#include "main/working_folder_lock.h"

#include "persistence/offline_export.h"
#include "persistence/project_folder_claim.h"
#include "state/export_actions.h"
#include "state/project_claim.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

int report(bool ok, const std::string& text) {
    std::fprintf(ok ? stdout : stderr, "%s\n", text.c_str());
    return ok ? 0 : 1;
}

// On a terminal: a one-line bar on stderr, redrawn at most ten times a second and once more at the
// end (so it shows all the audio rendered), closed with a line break. Otherwise nothing extra is
// printed.
class TerminalProgress {
  public:
    explicit TerminalProgress(ExportControl& control) {
        if (isatty(fileno(stderr)) == 0) return;
        control.on_progress = [this](uint64_t done, uint64_t expected) {
            done_ = done;
            expected_ = expected;
            const auto now = std::chrono::steady_clock::now();
            if (now - drawn_at_ < std::chrono::milliseconds(100)) return;
            drawn_at_ = now;
            draw();
        };
        shown_ = true;
    }
    ~TerminalProgress() {
        if (!shown_) return;
        if (done_ > 0) draw();
        std::fputs("\n", stderr);
    }
    TerminalProgress(const TerminalProgress&) = delete;  // the progress callback points here
    TerminalProgress& operator=(const TerminalProgress&) = delete;

  private:
    void draw() const {
        std::fputs(export_progress_bar_line(done_, expected_).c_str(), stderr);
        std::fflush(stderr);
    }

    bool shown_ = false;
    uint64_t done_ = 0;
    uint64_t expected_ = 0;
    std::chrono::steady_clock::time_point drawn_at_{};
};

// Ctrl+C (SIGINT) or SIGTERM during a headless export cancels it as closing the window does: its
// temporary files are removed and the run ends with "EXPORT ERR: CANCELLED" and exit code 1.
class CancelOnSignal {
  public:
    explicit CancelOnSignal(ExportControl& control) {
        target_.store(&control.cancel);
        previous_interrupt_ = std::signal(SIGINT, on_signal);
        previous_terminate_ = std::signal(SIGTERM, on_signal);
    }
    ~CancelOnSignal() {
        std::signal(SIGINT, previous_interrupt_);
        std::signal(SIGTERM, previous_terminate_);
        target_.store(nullptr);
    }
    CancelOnSignal(const CancelOnSignal&) = delete;
    CancelOnSignal& operator=(const CancelOnSignal&) = delete;

  private:
    static_assert(std::atomic<bool>::is_always_lock_free &&
                      std::atomic<std::atomic<bool>*>::is_always_lock_free,
                  "a signal handler may only touch lock-free atomics");
    static void on_signal(int) {
        if (std::atomic<bool>* cancel = target_.load()) cancel->store(true);
    }
    static inline std::atomic<std::atomic<bool>*> target_{nullptr};
    void (*previous_interrupt_)(int) = SIG_DFL;
    void (*previous_terminate_)(int) = SIG_DFL;
};

// What watches a headless export while it runs.
struct ExportWatch {
    explicit ExportWatch(ExportControl& control) : cancel(control), progress(control) {}
    CancelOnSignal cancel;
    TerminalProgress progress;
};

// No devices are opened: no microphone, MIDI port or Steam connection (and no Steam Input manifest
// written).
// Another program in the same folder is waited for a few seconds (it may be about to finish), then
// refused: two writers of one folder would mix their files.
int export_working_directory(const ExportRequest& request) {
    auto working_folder = lock_working_folder(HEADLESS_LOCK_WAIT);
    if (const auto* refused = std::get_if<std::string>(&working_folder)) return report(false, *refused);
    auto started = TrackerModel::load_or_refuse(HEADLESS_LOCK_WAIT);
    if (const auto* refused = std::get_if<std::string>(&started)) return report(false, *refused);
    TrackerModel& model = std::get<TrackerModel>(started);
    // The project may be open in a window elsewhere, or exported by another run: write nothing then.
    if (auto refused = claim_project_folder(model, active_project_folder(model)))
        return report(false, std::string(EXPORT_ERROR_PREFIX) + *refused);
    ExportControl control;
    {
        const ExportWatch watch(control);
        export_in_foreground(model, request, control);  // the Project screen's action: save, then export
    }
    const int exported = report(!model.status_line.starts_with(EXPORT_ERROR_PREFIX), model.status_line);
    // The render works from memory, so it may succeed where the save did not: the run still fails
    // (the save's text names the file it could not write).
    if (!model.save_error.empty()) return report(false, model.save_error);
    return exported;
}

// Only the project folder is locked, so exports of different projects run side by side.
int export_folder(const std::filesystem::path& folder, const ExportRequest& request) {
    std::optional<FolderLock> lock;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {  // a missing folder fails the load, making nothing
        auto acquired = FolderLock::acquire(folder, HEADLESS_LOCK_WAIT);
        if (const auto* refused = std::get_if<FolderLockRefusal>(&acquired);
            refused && refused->held_elsewhere)
            return report(false, std::string(EXPORT_ERROR_PREFIX) + PROJECT_IN_USE_PREFIX + folder.string());
        if (auto* held = std::get_if<FolderLock>(&acquired)) {
            lock = std::move(*held);
            remove_project_leftovers(folder);
        }
    }
    TrackerModel model;  // empty sample slots: the folder's own samples are all it plays
    const PersistResult loaded = load_project_folder(model, folder);
    if (!loaded.ok) return report(false, "LOAD ERR: " + loaded.text);
    const auto snapshot = std::make_unique<ExportSnapshot>(ExportSnapshot{model.project, model.sample_bank});
    ExportControl control;
    ExportStatus done;
    {
        const ExportWatch watch(control);
        done = export_status_of(export_project(*snapshot, folder / EXPORTS_FOLDER_NAME, request, control));
    }
    return report(done.ok, done.text);
}

}  // namespace

int run_export_command(const ExportOptions& options) {
    return options.project_folder ? export_folder(*options.project_folder, options.request)
                                  : export_working_directory(options.request);
}

}  // namespace kilnmoth
