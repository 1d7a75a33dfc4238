#include "audio/fallback_clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "dsp/denormals.h"
#include "platform/realtime_thread.h"

namespace kilnmoth {

void name_current_thread(const char* name) {
#if defined(__linux__)
    char truncated[16] = {};
    std::memcpy(truncated, name, std::min(std::strlen(name), sizeof truncated - 1));
    pthread_setname_np(pthread_self(), truncated);
#else
    (void)name;
#endif
}

void start_fallback_clock_thread(std::shared_ptr<EngineHandoff> engine, uint32_t driver,
                                 std::shared_ptr<std::atomic<bool>> stop) {
    try {
        std::thread clock([engine = std::move(engine), driver, stop = std::move(stop)]() {
            name_current_thread(FALLBACK_THREAD_NAME);
            // As a device's audio thread would be: a busy machine must not hold the clock back.
            request_realtime_scheduling(FALLBACK_PRIORITY_RANK);
            const ScopedFlushDenormals flush_denormals;
            const auto block = std::chrono::nanoseconds(int64_t{FALLBACK_BLOCK_FRAMES} * 1'000'000'000 /
                                                        std::max<uint32_t>(engine->sample_rate(), 1));
            auto deadline = std::chrono::steady_clock::now();
            while (!stop->load(std::memory_order_relaxed)) {
                engine->render_unheard_block(driver, FALLBACK_BLOCK_FRAMES, std::chrono::steady_clock::now());
                deadline += block;
                // Far behind (a stall, or a machine too slow for the song): start afresh a block from
                // now rather than race to catch up, so a real-time thread never renders without rest.
                const auto now = std::chrono::steady_clock::now();
                if (deadline < now - FALLBACK_MAX_CATCH_UP_BLOCKS * block) deadline = now + block;
                sleep_until_monotonic(deadline);
            }
        });
        clock.detach();
    } catch (const std::system_error&) {
        std::fputs("Failed to spawn fallback audio clock thread\n", stderr);
        std::exit(EXIT_FAILURE);
    }
}

}  // namespace kilnmoth
