// One engine, driven by whichever clock holds it: an output device's callback, or the fallback clock
// thread while no device plays. The UI thread hands the engine from one driver to the next (a device
// closing, another opening, a device unplugged and plugged in again) and the song plays on from the
// frame where it was: positions, voices and MIDI clock carry over.
//
// A driver that does not hold the engine renders nothing (a device hears silence). The audio thread
// never waits here: it tries once per buffer to mark the engine busy and skips the buffer when it is
// not the holder. Only the UI thread waits, while it hands over, for a buffer being rendered to end.
// The busy mark's acquire and release also pass the engine's rings from one thread to the next, so each
// ring keeps exactly one producer and one consumer at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/engine_queues.h"
#include "audio/frame_clock.h"
#include "platform/audio_host.h"

namespace kilnmoth {

class AudioEngineCore;

inline constexpr uint32_t NO_ENGINE_DRIVER = 0;

class EngineHandoff {
  public:
    // UI thread. Nobody holds the engine until the first hand_to.
    EngineHandoff(std::unique_ptr<AudioEngineCore> engine, RingProducer<CallbackTiming> timings);
    ~EngineHandoff();
    EngineHandoff(const EngineHandoff&) = delete;
    EngineHandoff& operator=(const EngineHandoff&) = delete;

    uint32_t new_driver_id();  // UI thread; every device stream and fallback thread gets its own
    // UI thread: from now on only `driver` renders (NO_ENGINE_DRIVER: nobody). Returns once a buffer
    // that the previous holder is rendering has ended.
    void hand_to(uint32_t driver);
    uint32_t holder() const { return state_.load(std::memory_order_acquire) & ~BUSY; }
    uint32_t sample_rate() const { return sample_rate_; }

    // Device callback of `driver`: fills the buffer from the engine when it holds it, else with
    // silence. Reports the buffer's timing to the MIDI output thread when the device tells the time.
    void render_device_buffer(uint32_t driver, AudioBuffer& buffer);
    // Fallback clock thread of `driver`: renders one unheard block when it holds the engine; false
    // (nothing done) when it does not.
    bool render_unheard_block(uint32_t driver, int frames, MonotonicTime called_at);

  private:
    static constexpr uint32_t BUSY = 0x8000'0000u;
    bool claim(uint32_t driver);
    void release(uint32_t driver);
    bool quiet_after() const;  // the engine makes no MIDI until a command or an inbound message comes

    std::unique_ptr<AudioEngineCore> engine_;
    RingProducer<CallbackTiming> timings_;
    uint32_t sample_rate_;
    std::atomic<uint32_t> state_{NO_ENGINE_DRIVER};  // the holder, with BUSY while it renders
    uint32_t next_driver_ = 1;
};

}  // namespace kilnmoth
