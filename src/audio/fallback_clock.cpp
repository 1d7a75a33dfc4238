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

void start_fallback_clock_thread(EngineQueueEnds ends, RingProducer<CallbackTiming> timings,
                                 std::shared_ptr<std::atomic<bool>> stop) {
    try {
        std::thread clock([ends = std::move(ends), timings, stop = std::move(stop)]() mutable {
            name_current_thread(FALLBACK_THREAD_NAME);
            // As a device's audio thread would be: a busy machine must not hold the clock back.
            request_realtime_scheduling(FALLBACK_PRIORITY_RANK);
            const ScopedFlushDenormals flush_denormals;
            auto engine = std::make_unique<AudioEngineCore>(FALLBACK_SAMPLE_RATE, std::move(ends));
            const auto block = std::chrono::nanoseconds(FALLBACK_BLOCK_NS);
            auto deadline = std::chrono::steady_clock::now();
            while (!stop->load(std::memory_order_relaxed)) {
                const uint64_t first_frame = engine->next_frame();
                const MonotonicTime called_at = std::chrono::steady_clock::now();
                engine->begin_buffer(called_at, FALLBACK_BLOCK_FRAMES);
                if (!engine->render_idle_silence(FALLBACK_BLOCK_FRAMES)) {
                    for (int i = 0; i < FALLBACK_BLOCK_FRAMES; ++i) engine->render_stereo_frame_with_stems();
                }
                // After the block: its MIDI is in the ring when the MIDI output thread sees this.
                timings.push(CallbackTiming{first_frame, called_at, FALLBACK_BLOCK_FRAMES,
                                            engine->idle() && !engine->listening_for_midi()});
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
