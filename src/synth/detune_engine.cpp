#include "synth/detune_engine.h"

#include <algorithm>
#include <cmath>

#include "synth/engine_tables.h"

namespace kilnmoth {

DetuneEngine::DetuneEngine(float sample_rate, const BandLimitedWavetables& tables)
    : stage_(sample_rate), tables_(&tables) {
    pans_.fill(0.5f);
}

void DetuneEngine::apply_instrument_params(const InstrumentSlot& slot) {
    stage_.apply_instrument_params(slot);
    voicing_ = slot.param_a % 8;
    spread_ = slot.param_b / 255.0f;
    sub_ = slot.param_c / 255.0f;
    width_ = slot.param_d / 255.0f;
    for (int k = 0; k < NUM_PAIRS; ++k) {
        pans_[k] = 0.5f + 0.45f * width_ * (static_cast<float>(k) - 2.5f) / 2.5f;
    }
}

void DetuneEngine::note_on(float note, float velocity) {
    stage_.note_on(note, velocity);
}

void DetuneEngine::update_ratios(float spread) {
    if (spread == ratios_spread_ && voicing_ == ratios_voicing_) return;
    ratios_spread_ = spread;
    ratios_voicing_ = voicing_;
    const auto& offsets = DETUNE_VOICINGS[voicing_];
    for (int k = 0; k < NUM_PAIRS; ++k) {
        ratios_[k] = std::exp2((DETUNE_SPREAD[k] * spread * 1.4f + offsets[k]) / 12.0f);
    }
}

UnstagedFrame DetuneEngine::render_unstaged() {
    if (stage_.amp_envelope_idle()) return {};
    const ModulationFrame mod = stage_.tick_modulators();
    const float dt = stage_.dt();
    const float f = mod.pitch_hz;
    update_ratios(std::clamp(spread_ + mod.x, 0.0f, 1.0f));
    const float u = std::clamp(sub_ + mod.y, 0.0f, 1.0f);

    float left = 0.0f, right = 0.0f;
    for (int k = 0; k < NUM_PAIRS; ++k) {
        const float inc = std::clamp(f * ratios_[k], 20.0f, 18000.0f) * dt;
        const float p = phases_[k];
        const float wrap = poly_blep(p, inc);
        const float saw = 2.0f * p - 1.0f - wrap;
        const float square =
            (p < 0.5f ? 1.0f : -1.0f) + wrap - poly_blep(p < 0.5f ? p + 0.5f : p - 0.5f, inc);
        const float signal = 0.72f * saw + 0.28f * square;
        advance_phase(phases_[k], inc);
        left += (1.0f - pans_[k]) * signal;
        right += pans_[k] * signal;
    }
    if (u > 0.01f) {
        const float sub =
            0.55f * u *
            sub_triangle_.next(*tables_, Wavetable::Triangle, std::clamp(0.5f * f, 20.0f, 8000.0f), dt);
        left += sub;
        right += sub;
    }
    return {{0.36f * left, 0.36f * right}, mod, &stage_};
}

}  // namespace kilnmoth
