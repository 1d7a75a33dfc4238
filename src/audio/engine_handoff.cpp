#include "audio/engine_handoff.h"

#include <thread>

#include "audio/audio_engine_core.h"
#include "audio/device_output.h"
#include "dsp/denormals.h"

namespace kilnmoth {

EngineHandoff::EngineHandoff(std::unique_ptr<AudioEngineCore> engine, RingProducer<CallbackTiming> timings)
    : engine_(std::move(engine)), timings_(std::move(timings)), sample_rate_(engine_->sample_rate()) {}

EngineHandoff::~EngineHandoff() = default;

uint32_t EngineHandoff::new_driver_id() {
    const uint32_t id = next_driver_;
    next_driver_ = next_driver_ + 1 == BUSY ? 1 : next_driver_ + 1;
    return id;
}

void EngineHandoff::hand_to(uint32_t driver) {
    uint32_t expected = holder();
    // Fails only while the holder renders a buffer (a few milliseconds at most): try again shortly.
    while (!state_.compare_exchange_weak(expected, driver, std::memory_order_acq_rel)) {
        expected &= ~BUSY;
        std::this_thread::yield();
    }
}

bool EngineHandoff::claim(uint32_t driver) {
    uint32_t expected = driver;
    return state_.compare_exchange_strong(expected, driver | BUSY, std::memory_order_acquire,
                                          std::memory_order_relaxed);
}

void EngineHandoff::release(uint32_t driver) {
    // Nobody else writes the state while it is marked busy: the UI thread waits for this.
    state_.store(driver, std::memory_order_release);
}

bool EngineHandoff::quiet_after() const {
    // With an input port open a note may make MIDI at any buffer: the output thread keeps looking.
    return engine_->idle() && !engine_->listening_for_midi();
}

void EngineHandoff::render_device_buffer(uint32_t driver, AudioBuffer& buffer) {
    if (!claim(driver)) {
        fill_device_silence(buffer);
        return;
    }
    const uint64_t first_frame = engine_->next_frame();
    engine_->begin_buffer(buffer.callback_time, static_cast<uint32_t>(buffer.frames));
    {
        const ScopedFlushDenormals flush_denormals;
        if (engine_->render_idle_silence(static_cast<uint32_t>(buffer.frames))) {
            fill_device_silence(buffer);
        } else {
            fill_device_buffer(buffer, [this] { return engine_->render_stereo_frame_with_stems().master; });
        }
    }
    // Where this buffer falls in time, for the MIDI output thread, once its MIDI is in the ring
    // (full ring: skipped).
    if (buffer.callback_time) {
        timings_.push(CallbackTiming{first_frame, *buffer.callback_time, static_cast<uint32_t>(buffer.frames),
                                     quiet_after()});
    }
    release(driver);
}

bool EngineHandoff::render_unheard_block(uint32_t driver, int frames, MonotonicTime called_at) {
    if (!claim(driver)) return false;
    const uint64_t first_frame = engine_->next_frame();
    engine_->begin_buffer(called_at, static_cast<uint32_t>(frames));
    if (!engine_->render_idle_silence(static_cast<uint32_t>(frames))) {
        for (int i = 0; i < frames; ++i) engine_->render_stereo_frame_with_stems();
    }
    // After the block: its MIDI is in the ring when the MIDI output thread sees this.
    timings_.push(CallbackTiming{first_frame, called_at, static_cast<uint32_t>(frames), quiet_after()});
    release(driver);
    return true;
}

}  // namespace kilnmoth
