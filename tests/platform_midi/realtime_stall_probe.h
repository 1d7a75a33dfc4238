// Real-time threads, one on each processor this process may use, that wake every millisecond on
// absolute deadlines and note how late they woke. On a virtual machine whose host takes its
// processors away for milliseconds, or a kernel busy elsewhere, every real-time thread wakes late at
// times, the MIDI output thread too: a timing run during such a stall says nothing about the program.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/realtime_thread.h"

namespace kilnmoth::testing {

class RealtimeStallProbe {
  public:
    // Each thread at `priority_rank` steps above the lowest real-time priority, where allowed.
    explicit RealtimeStallProbe(int priority_rank) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed)) continue;
            threads_.emplace_back([this, cpu, priority_rank] { probe(cpu, priority_rank); });
        }
    }
    ~RealtimeStallProbe() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }
    RealtimeStallProbe(const RealtimeStallProbe&) = delete;
    RealtimeStallProbe& operator=(const RealtimeStallProbe&) = delete;

    // The latest any of the threads woke after its deadline so far.
    double worst_ms() const { return static_cast<double>(worst_ns_.load()) / 1e6; }

  private:
    void probe(int cpu, int priority_rank) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
        request_realtime_scheduling(priority_rank);
        auto deadline = std::chrono::steady_clock::now();
        while (!stop_) {
            deadline += std::chrono::milliseconds(1);
            sleep_until_monotonic(deadline);
            const auto now = std::chrono::steady_clock::now();
            const int64_t late = std::chrono::duration_cast<std::chrono::nanoseconds>(now - deadline).count();
            int64_t worst = worst_ns_.load();
            while (late > worst && !worst_ns_.compare_exchange_weak(worst, late)) {
            }
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<int64_t> worst_ns_{0};
    std::vector<std::thread> threads_;
};

}  // namespace kilnmoth::testing
