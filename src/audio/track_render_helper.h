// A second thread for offline rendering: the export hands it half of each block's voices and insert
// racks, so that a render uses both cores of the machine. Never used by the real-time engine.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kilnmoth {

class TrackRenderHelper {
  public:
    TrackRenderHelper();   // starts the thread
    ~TrackRenderHelper();  // stops and joins it
    TrackRenderHelper(const TrackRenderHelper&) = delete;
    TrackRenderHelper& operator=(const TrackRenderHelper&) = delete;

    // Runs job(context) on the helper thread and on the calling thread at the same time; returns when
    // both have finished. The job shares its work out itself (the block render takes tracks from an
    // atomic counter).
    void run_on_both(void (*job)(void*), void* context);
    // The same in two halves, so the calling thread can do other work first: start hands the job to
    // the helper thread and returns; wait returns once the helper has finished it.
    void start(void (*job)(void*), void* context);
    void wait();

  private:
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    void (*job_)(void*) = nullptr;
    void* context_ = nullptr;
    uint64_t posted_ = 0;  // jobs handed over
    uint64_t done_ = 0;    // jobs the helper finished
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kilnmoth
