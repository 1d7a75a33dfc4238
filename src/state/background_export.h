// An export on a thread of its own, against a snapshot of the project taken when it starts, so the
// window stays responsive and the live engine keeps playing. One at a time.
#pragma once

#include <memory>
#include <optional>

#include "persistence/offline_export.h"

namespace kilnmoth {

class BackgroundExport {
  public:
    BackgroundExport();
    ~BackgroundExport();  // cancels a running export and waits for it
    // A copied model runs no export of its own; assigning over one cancels the target's.
    BackgroundExport(const BackgroundExport&) noexcept;
    BackgroundExport& operator=(const BackgroundExport&) noexcept;
    BackgroundExport(BackgroundExport&&) noexcept;
    BackgroundExport& operator=(BackgroundExport&&) noexcept;

    // UI thread. Starts the export on its worker; false (and nothing starts) while one is running.
    bool start(std::unique_ptr<ExportSnapshot> snapshot, std::filesystem::path export_dir,
               ExportRequest request);
    bool running() const;                // started, and its result not yet taken
    std::optional<int> percent() const;  // 0..99 while running
    // UI thread. The result once the worker has finished (then the job is over); nothing before.
    std::optional<ExportStatus> take_finished();
    void wait();             // UI thread: until the worker has finished (take_finished then has it)
    void cancel_and_wait();  // UI thread: stops the export, its temporary files are removed

  private:
    struct Job;
    std::unique_ptr<Job> job_;
};

}  // namespace kilnmoth
