/*
 * Turns one voice's settings into one raw oscillator sample per call and leaves filtering, gain
 * and panning to the stage. The idle check comes first, then the stage ticks its modulators, and
 * the resulting pitch and modulation drive the selected oscillator, with an optional sync saw
 * mixed in. The returned frame carries the modulation and a pointer to the stage, so it has to be
 * finished before that stage ticks again.
 */
#include "synth/wavsynth_engine.h"

#include <algorithm>

namespace kilnmoth {

namespace {

enum WaveShape { SHAPE_PULSE = 0, SHAPE_SAW, SHAPE_SQUARE, SHAPE_TRIANGLE, SHAPE_NOISE, SHAPE_WT_SCAN };

}  // namespace

WavsynthEngine::WavsynthEngine(float sample_rate, const BandLimitedWavetables& tables)
    : stage_(sample_rate), tables_(&tables) {}

void WavsynthEngine::apply_instrument_params(const InstrumentSlot& slot) {
    stage_.apply_instrument_params(slot);
    shape_ = slot.param_a % 6;
    pulse_width_ = std::clamp(slot.param_b / 255.0f, 0.05f, 0.95f);
    scan_ = slot.param_c / 255.0f;
    hard_sync_ = 3.0f * slot.param_d / 255.0f;
}

// Only the stage hears about the note: the oscillator phases run on from where they stopped, so a
// retriggered note does not restart the waveform.
void WavsynthEngine::note_on(float note, float velocity) {
    stage_.note_on(note, velocity);
}

float WavsynthEngine::oscillator(float hz, const ModulationFrame& mod) {
    const float inc = hz * stage_.dt();
    switch (shape_) {
        case SHAPE_PULSE: {
            const float w = std::clamp(pulse_width_ + mod.x, 0.05f, 0.95f);
            const float s = blep_pulse(phase_, inc, w);
            advance_phase(phase_, inc);
            return s;
        }
        case SHAPE_SAW: {
            const float s = blep_saw(phase_, inc);
            advance_phase(phase_, inc);
            return s;
        }
        case SHAPE_SQUARE: {
            const float s = blep_pulse(square_phase_, inc, 0.5f);
            advance_phase(square_phase_, inc);
            return s;
        }
        case SHAPE_TRIANGLE: {
            const float s = tables_->read(Wavetable::Triangle, phase_, inc);
            advance_phase(phase_, inc);
            return s;
        }
        case SHAPE_NOISE: {
            const float square = blep_pulse(square_phase_, inc, 0.5f);
            advance_phase(square_phase_, inc);
            return 0.65f * counter_noise(noise_counter_) + 0.35f * square;
        }
        // With a scan of 0.5 and no modulation s is 1.5, so segment 1 and fraction 0.5 give an
        // even mix of tables 1 and 2. Capping the segment at 2 lets s = 3 read table 3 at full
        // weight without indexing a fifth table.
        default: {
            // Scan 0..3 crosses triangle -> soft saw -> organ -> hammond.
            const float s = std::clamp(scan_ + mod.y, 0.0f, 1.0f) * 3.0f;
            const int seg = std::min(static_cast<int>(s), 2);
            const float frac = s - static_cast<float>(seg);
            const int level = BandLimitedWavetables::level_for(inc);
            const float a = tables_->read(static_cast<Wavetable>(seg), level, phase_);
            const float b = tables_->read(static_cast<Wavetable>(seg + 1), level, phase_);
            advance_phase(phase_, inc);
            return a + (b - a) * frac;
        }
    }
}

UnstagedFrame WavsynthEngine::render_unstaged() {
    if (stage_.amp_envelope_idle()) return {};
    const ModulationFrame& mod = stage_.tick_modulators();
    const float f = mod.pitch_hz;
    float s = oscillator(f, mod);
    if (hard_sync_ > 0.05f) {
        const float dt = stage_.dt();
        if (advance_phase(master_phase_, f * dt)) slave_phase_ = 0.0f;
        advance_phase(slave_phase_, f * (1.0f + hard_sync_) * dt);
        // The sync share grows with the setting up to 0.65: a setting of 1.5 gives 0.5, while 3 is
        // capped, leaving 35% of the oscillator in the mix.
        const float m = std::min(hard_sync_ / 3.0f, 0.65f);
        s = s * (1.0f - m) + m * (2.0f * slave_phase_ - 1.0f);
    }
    return {{s, s}, mod, &stage_};
}

}  // namespace kilnmoth
