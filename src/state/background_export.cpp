/*
 * Runs one export on a worker thread while the UI thread polls it. start() fills a Job and
 * launches the thread; run() reports progress through an atomic and hands over its result by
 * setting `finished`; take_finished() collects the result and destroys the Job, whose destructor
 * joins. A Job therefore exists from start() until its result is taken or the export is cancelled,
 * and that is what running() reports.
 */
#include "state/background_export.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace kilnmoth {

struct BackgroundExport::Job {
    std::unique_ptr<ExportSnapshot> snapshot;
    std::filesystem::path export_dir;
    ExportRequest request;
    ExportControl control;
    std::atomic<int> percent{0};
    std::atomic<bool> finished{false};
    ExportStatus status;  // written by the worker before `finished`, read by the UI thread after it
    std::thread worker;

    void run() {
        control.on_progress = [this](uint64_t done, uint64_t expected) {
            const uint64_t p = expected == 0 ? 0 : done * 100 / expected;
            // 99 is the ceiling until the result is taken, even when done passes expected: 250 of
            // 200 gives 125, stored as 99.
            percent.store(static_cast<int>(std::min<uint64_t>(p, 99)));
        };
        status = export_status_of(export_project(*snapshot, export_dir, request, control));
        // The release store pairs with the acquire load in take_finished(), so a thread that sees
        // true also sees the whole status.
        finished.store(true, std::memory_order_release);
    }
    ~Job() {
        if (worker.joinable()) worker.join();
    }
};

BackgroundExport::BackgroundExport() = default;
BackgroundExport::~BackgroundExport() {
    cancel_and_wait();
}
BackgroundExport::BackgroundExport(const BackgroundExport&) noexcept {}
BackgroundExport& BackgroundExport::operator=(const BackgroundExport& other) noexcept {
    if (this != &other) cancel_and_wait();
    return *this;
}
BackgroundExport::BackgroundExport(BackgroundExport&&) noexcept = default;
BackgroundExport& BackgroundExport::operator=(BackgroundExport&& other) noexcept {
    if (this != &other) {
        cancel_and_wait();
        // Only the pointer moves; the Job stays where it is, so the address the worker captured
        // remains valid.
        job_ = std::move(other.job_);
    }
    return *this;
}

bool BackgroundExport::start(std::unique_ptr<ExportSnapshot> snapshot, std::filesystem::path export_dir,
                             ExportRequest request) {
    if (running()) return false;
    job_ = std::make_unique<Job>();
    job_->snapshot = std::move(snapshot);
    job_->export_dir = std::move(export_dir);
    job_->request = request;
    // Started last, once the fields run() reads are filled.
    job_->worker = std::thread([job = job_.get()] { job->run(); });
    return true;
}

bool BackgroundExport::running() const {
    return job_ != nullptr;
}

std::optional<int> BackgroundExport::percent() const {
    if (!job_) return std::nullopt;
    return job_->percent.load();
}

std::optional<ExportStatus> BackgroundExport::take_finished() {
    if (!job_ || !job_->finished.load(std::memory_order_acquire)) return std::nullopt;
    ExportStatus status = std::move(job_->status);
    job_.reset();  // joins the finished worker
    return status;
}

void BackgroundExport::wait() {
    if (job_ && job_->worker.joinable()) job_->worker.join();
}

void BackgroundExport::cancel_and_wait() {
    if (!job_) return;
    job_->control.cancel.store(true);
    job_.reset();  // joins: the export removes its temporary files before it returns
}

}  // namespace kilnmoth
