/*
 * Hands one job at a time to a second thread under a mutex; a job is pending while posted_ and
 * done_ differ.
 */
#include "audio/track_render_helper.h"

namespace kilnmoth {

TrackRenderHelper::TrackRenderHelper() : thread_([this] { serve(); }) {}

TrackRenderHelper::~TrackRenderHelper() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void TrackRenderHelper::run_on_both(void (*job)(void*), void* context) {
    start(job, context);
    job(context);
    wait();
}

// Call wait() before starting again: there is a single job slot, and context must stay valid until
// the helper has finished.
void TrackRenderHelper::start(void (*job)(void*), void* context) {
    {
        const std::lock_guard lock(mutex_);
        job_ = job;
        context_ = context;
        ++posted_;
    }
    wake_.notify_one();
}

void TrackRenderHelper::wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_ == posted_; });
}

void TrackRenderHelper::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || done_ != posted_; });
        // Pending work is checked before stopping_, so the destructor's join returns only after a
        // posted job has run.
        if (done_ != posted_) {
            void (*job)(void*) = job_;
            void* context = context_;
            lock.unlock();
            job(context);
            lock.lock();
            done_ = posted_;
            finished_.notify_one();
        } else if (stopping_) {
            return;
        }
    }
}

}  // namespace kilnmoth
