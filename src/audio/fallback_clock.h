// The device-less clock: when no output stream opens, a thread renders the engine at 48 kHz in
// 256-frame blocks with a fixed sleep, so sequencing, telemetry and MIDI clock keep running unheard.
#pragma once

#include <atomic>
#include <memory>

#include "audio/engine_queues.h"

namespace kilnmoth {

inline constexpr const char* FALLBACK_THREAD_NAME = "kilnmoth_audio_fallback";
inline constexpr int FALLBACK_BLOCK_FRAMES = 256;
inline constexpr long FALLBACK_SLEEP_NS = 5'333'000;  // 256 frames at 48 kHz

// UI thread. Spawns the detached clock thread, which builds its own engine on the queue ends and runs
// until `stop` is set (the bridge sets it when dropped) or the process ends. When the thread cannot be
// spawned the program stops with "Failed to spawn fallback audio clock thread".
void start_fallback_clock_thread(EngineQueueEnds ends, std::shared_ptr<std::atomic<bool>> stop);

// Linux keeps 15 characters of a thread name: the start of the name.
void name_current_thread(const char* name);

}  // namespace kilnmoth
