/*
 * Both functions act on the calling thread and report no failure: one blocks it until an absolute
 * deadline, the other changes its scheduling and does nothing outside Linux.
 */
#include "platform/realtime_thread.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#endif

namespace kilnmoth {

void sleep_until_monotonic(std::chrono::steady_clock::time_point deadline) {
#if defined(__unix__)
    // steady_clock is CLOCK_MONOTONIC here, so its time points are the kernel's own deadlines.
    const int64_t ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    // A signal ends the sleep early with EINTR; as ts is absolute, the same value serves again
    // without working out the time left.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
#else
    std::this_thread::sleep_until(deadline);
#endif
}

void request_realtime_scheduling(int rank) {
#if defined(__linux__)
    sched_param param{};
    // On Linux the SCHED_FIFO minimum is 1, so rank 4 asks for 5.
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + rank;
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    (void)prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // nanoseconds: wake at the deadline itself
#else
    (void)rank;
#endif
}

}  // namespace kilnmoth
