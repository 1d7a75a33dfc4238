// The device-less clock: while no output stream plays (none opened, or the device was unplugged), a
// thread renders the engine in 256-frame blocks, one block every 256 frames' worth of time, so sequencing,
// telemetry and MIDI clock keep running unheard. It reports each block as a device callback would. Nothing is
// heard, but a block's MIDI exists only once the whole block is rendered: the MIDI output thread holds it one
// block (FALLBACK_MIDI_DELAY_FRAMES), as if the block were played after it was made, so that a clock byte
// early in a block is not late by the render time or a late wake-up while later ones are on time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/engine_handoff.h"

namespace kilnmoth {

inline constexpr const char* FALLBACK_THREAD_NAME = "kilnmoth_audio_fallback";
inline constexpr uint32_t FALLBACK_SAMPLE_RATE = 48000;
inline constexpr int FALLBACK_BLOCK_FRAMES = 256;
inline constexpr int FALLBACK_PRIORITY_RANK = 4;        // real-time steps above the lowest, where allowed
inline constexpr int FALLBACK_MAX_CATCH_UP_BLOCKS = 4;  // 21 ms rendered back to back at most
inline constexpr uint32_t FALLBACK_MIDI_DELAY_FRAMES = FALLBACK_BLOCK_FRAMES;

// UI thread. Spawns the detached clock thread, which renders the engine as `driver` whenever the
// handoff gives it the engine, at the engine's own rate, until `stop` is set (the bridge sets it when
// a device takes over or the bridge is dropped) or the process ends. Blocks start on absolute
// deadlines, so the clock does not drift by the time each block takes to render. When the thread
// cannot be spawned the program stops with "Failed to spawn fallback audio clock thread".
void start_fallback_clock_thread(std::shared_ptr<EngineHandoff> engine, uint32_t driver,
                                 std::shared_ptr<std::atomic<bool>> stop);

// Linux keeps 15 characters of a thread name: the start of the name.
void name_current_thread(const char* name);

}  // namespace kilnmoth
