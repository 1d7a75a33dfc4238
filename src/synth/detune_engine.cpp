/*
 * Renders one voice a frame at a time: the stage supplies pitch and modulation, the pairs are
 * computed four to a vector and mixed by their pans, and the sub is added equally to both sides.
 * Spread and sub level are base values to which each frame adds modulation. Oscillator phases run
 * on from note to note, since note_on resets none of them.
 */
#include "synth/detune_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "synth/engine_tables.h"

namespace kilnmoth {

namespace {

// poly_blep of four phases, lane by lane the same arithmetic; the divisions only when an edge is near
// in some lane. The increments are always positive here.
[[gnu::always_inline]] inline Float4 poly_blep_lanes(Float4 p, Float4 inc) {
    const Int4 rising = p < inc;
    // With inc above 0.5 a phase can pass both tests; the mask lets the rising case win, as the
    // order of the ifs does in poly_blep.
    const Int4 falling = ~rising & (p > 1.0f - inc);
    if (!any_lane(rising | falling)) return Float4{};
    const Float4 t_rise = p / inc;
    const Float4 t_fall = (p - 1.0f) / inc;
    const Float4 rise = 2.0f * t_rise - t_rise * t_rise - 1.0f;
    const Float4 fall = (t_fall + 1.0f) * (t_fall + 1.0f);
    return rising ? rise : (falling ? fall : Float4{});
}

// advance_phase of four phases; lanes that would need more than one wrap take the scalar path.
[[gnu::always_inline]] inline Float4 advance_phase_lanes(Float4 phase, Float4 inc) {
    Float4 next = phase + inc;
    next = next >= 1.0f ? next - 1.0f : next;
    if (any_lane((next >= 1.0f) | (next < 0.0f))) {
        for (int i = 0; i < 4; ++i) {
            float p = phase[i];
            advance_phase(p, inc[i]);
            next[i] = p;
        }
    }
    return next;
}

// Reads four floats starting at the pointer; at h = 4 that is entries 4 to 7, so the arrays need
// all eight lanes though six pairs sound.
Float4 load4(const float* four) {
    Float4 v;
    std::memcpy(&v, four, sizeof v);
    return v;
}

}  // namespace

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
        // At full width pair 0 sits at 0.05 and pair 5 at 0.95; at width 0 all six stay at 0.5.
        pans_[k] = 0.5f + 0.45f * width_ * (static_cast<float>(k) - 2.5f) / 2.5f;
    }
}

void DetuneEngine::note_on(float note, float velocity) {
    stage_.note_on(note, velocity);
}

void DetuneEngine::update_ratios(float spread) {
    // The cached spread starts at -1, which no clamped spread equals, so the first frame always
    // fills the ratios.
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
    const ModulationFrame& mod = stage_.tick_modulators();
    const float dt = stage_.dt();
    const float f = mod.pitch_hz;
    update_ratios(std::clamp(spread_ + mod.x, 0.0f, 1.0f));
    const float u = std::clamp(sub_ + mod.y, 0.0f, 1.0f);

    // Each pair's saw and square with their edges corrected, four pairs to a vector.
    std::array<float, LANES> signals;
    for (int h = 0; h < LANES; h += 4) {
        const Float4 hz = f * load4(&ratios_[h]);
        // Keeps inc above zero, as poly_blep_lanes needs; the two spare lanes have ratio 0 and
        // land on 20 Hz.
        const Float4 inc =
            (hz < 20.0f ? splat(20.0f) : (18000.0f < hz ? splat(18000.0f) : hz)) * dt;  // clamp
        const Float4 p = load4(&phases_[h]);
        const Float4 wrap = poly_blep_lanes(p, inc);
        const Float4 saw = 2.0f * p - 1.0f - wrap;
        // The square falls at half a cycle, so its second correction uses a phase shifted by half:
        // 0.3 becomes 0.8 and 0.7 becomes 0.2, which puts that wrap at p = 0.5.
        const Int4 first_half = p < 0.5f;
        const Float4 square = (first_half ? splat(1.0f) : splat(-1.0f)) + wrap -
                              poly_blep_lanes(first_half ? p + 0.5f : p - 0.5f, inc);
        const Float4 signal = 0.72f * saw + 0.28f * square;
        std::memcpy(&signals[h], &signal, sizeof signal);
        const Float4 advanced = advance_phase_lanes(p, inc);
        std::memcpy(&phases_[h], &advanced, sizeof advanced);
    }
    float left = 0.0f, right = 0.0f;
    for (int k = 0; k < NUM_PAIRS; ++k) {  // summed in pair order
        left += (1.0f - pans_[k]) * signals[k];
        right += pans_[k] * signals[k];
    }
    // At or below this level the sub oscillator is not advanced, and it resumes later from the
    // phase it had.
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
