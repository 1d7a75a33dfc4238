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

#include "audio/audio_engine_core.h"
#include "dsp/denormals.h"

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

void start_fallback_clock_thread(EngineQueueEnds ends, std::shared_ptr<std::atomic<bool>> stop) {
    try {
        std::thread clock([ends = std::move(ends), stop = std::move(stop)]() mutable {
            name_current_thread(FALLBACK_THREAD_NAME);
            const ScopedFlushDenormals flush_denormals;
            auto engine = std::make_unique<AudioEngineCore>(48000u, std::move(ends));
            while (!stop->load(std::memory_order_relaxed)) {
                for (int i = 0; i < FALLBACK_BLOCK_FRAMES; ++i) engine->render_stereo_frame_with_stems();
                std::this_thread::sleep_for(std::chrono::nanoseconds(FALLBACK_SLEEP_NS));
            }
        });
        clock.detach();
    } catch (const std::system_error&) {
        std::fputs("Failed to spawn fallback audio clock thread\n", stderr);
        std::exit(EXIT_FAILURE);
    }
}

}  // namespace kilnmoth
