// The device-less clock: when no output stream opens, a thread renders the engine at 48 kHz in
// 256-frame blocks, one block every 256 frames' worth of time, so sequencing, telemetry and MIDI clock
// keep running unheard. It reports each block as a device callback would. Nothing is heard, but a
// block's MIDI exists only once the whole block is rendered: the MIDI output thread holds it one block
// (FALLBACK_MIDI_DELAY_FRAMES), as if the block were played after it was made, so that a clock byte
// early in a block is not late by the render time or a late wake-up while later ones are on time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/engine_queues.h"
#include "audio/frame_clock.h"

namespace kilnmoth {

inline constexpr const char* FALLBACK_THREAD_NAME = "kilnmoth_audio_fallback";
inline constexpr uint32_t FALLBACK_SAMPLE_RATE = 48000;
inline constexpr int FALLBACK_BLOCK_FRAMES = 256;
inline constexpr int FALLBACK_PRIORITY_RANK = 4;        // real-time steps above the lowest, where allowed
inline constexpr int FALLBACK_MAX_CATCH_UP_BLOCKS = 4;  // 21 ms rendered back to back at most
inline constexpr long FALLBACK_BLOCK_NS = 5'333'333;    // 256 frames at 48 kHz
inline constexpr uint32_t FALLBACK_MIDI_DELAY_FRAMES = FALLBACK_BLOCK_FRAMES;

// UI thread. Spawns the detached clock thread, which builds its own engine on the queue ends and runs
// until `stop` is set (the bridge sets it when dropped) or the process ends. Blocks start on absolute
// deadlines, so the clock does not drift by the time each block takes to render. When the thread
// cannot be spawned the program stops with "Failed to spawn fallback audio clock thread".
void start_fallback_clock_thread(EngineQueueEnds ends, RingProducer<CallbackTiming> timings,
                                 std::shared_ptr<std::atomic<bool>> stop);

// Linux keeps 15 characters of a thread name: the start of the name.
void name_current_thread(const char* name);

}  // namespace kilnmoth
