/*
 * Generates one stereo sample pair per call with one of six algorithms and leaves filter,
 * amplifier and pan to the stage's finish(). A frame ticks the modulators first, then lets the
 * pluck level decay, offsets timbre and colour by the modulation, and runs the selected algorithm
 * at the modulated pitch. Oscillator phases, filter memories and the noise counter carry over
 * between notes and algorithms. In this engine's own state a note resets only the pluck level.
 */
#include "synth/macrosynth_engine.h"

#include <algorithm>
#include <cmath>

namespace kilnmoth {

namespace {

// The order is the meaning of param_a: its remainder by 6 picks the entry, so 8 selects FM_PLUCK.
// Reordering changes the sound of existing slots, and a new entry needs a larger divisor.
enum MacroAlgorithm { RESO_FOLD = 0, VOWEL_FORMANT, FM_PLUCK, RING_SWARM, CHORD_ORGAN, PLUCK_STRING };

constexpr float MAX_MACRO_HZ = 18000.0f;

// Bounds frequencies that were multiplied up from the note: eight times 4000 Hz would be 32000 and
// becomes 18000.
float clamp_hz(float hz) {
    return std::clamp(hz, 20.0f, MAX_MACRO_HZ);
}

}  // namespace

// Only the address of the tables is kept, so they must outlive the engine.
MacrosynthEngine::MacrosynthEngine(float sample_rate, const BandLimitedWavetables& tables)
    : stage_(sample_rate), tables_(&tables) {}

void MacrosynthEngine::apply_instrument_params(const InstrumentSlot& slot) {
    stage_.apply_instrument_params(slot);
    algorithm_ = slot.param_a % 6;
    timbre_ = slot.param_b / 255.0f;
    colour_ = slot.param_c / 255.0f;
    morph_ = slot.param_d / 255.0f;
}

void MacrosynthEngine::note_on(float note, float velocity) {
    stage_.note_on(note, velocity);
    pluck_ = 1.0f;
}

// Reads the phase before advancing it. The caller passes the phase in, so two saws in one frame
// need two different phase members.
float MacrosynthEngine::saw(float& phase, float hz) {
    const float inc = hz * stage_.dt();
    const float s = blep_saw(phase, inc);
    advance_phase(phase, inc);
    return s;
}

StereoFrame MacrosynthEngine::algorithm_signal(float f, float t, float c) {
    const float dt = stage_.dt();
    const float sr = stage_.sample_rate();
    const float p = pluck_;
    switch (algorithm_) {
        case RESO_FOLD: {
            const float x = 0.5f * c * saw(saw_phase_, f) +
                            (1.0f - 0.5f * c) * triangle_.next(*tables_, Wavetable::Triangle, f, dt);
            // The sine folds the mix back whenever its argument passes a quarter turn. The drive
            // reaches 1 + 6.5 x 1.5 = 10.75 at full timbre on a fresh pluck and falls as the pluck
            // decays. Colour away from 0.5 shifts the input, which makes the folding lopsided.
            const float v = sin_radians((1.0f + 6.5f * (t + 0.5f * p)) * (x + 0.6f * (c - 0.5f)));
            return {v, v};
        }
        case VOWEL_FORMANT: {
            const float inc = f * dt;
            const float pulse = blep_pulse(pulse_phase_, inc, std::clamp(0.6f * c + 0.2f, 0.1f, 0.9f));
            advance_phase(pulse_phase_, inc);
            const float x = 0.7f * saw(saw_phase_, f) + 0.3f * pulse;
            // Morph works twice here: it narrows both formants, from Q 3.5 to 8.5, and also slows
            // the pluck decay in render_unstaged.
            const float q = 5.0f * morph_ + 3.5f;
            const float f1 = std::clamp(680.0f * t + 320.0f, 250.0f, 1100.0f);
            // The pluck starts the second formant up to 400 Hz high and lets it glide down to the
            // place colour gives it.
            const float f2 = std::clamp(1950.0f * c + 850.0f + 400.0f * p, 700.0f, 3200.0f);
            formant1_.set_coefficients(f1, q, sr);
            formant2_.set_coefficients(f2, q, sr);
            const float v = 1.4f * (0.9f * formant1_.process(x, FilterMode::BandPass) +
                                    0.8f * formant2_.process(x, FilterMode::BandPass));
            return {v, v};
        }
        case FM_PLUCK: {
            // Rounding keeps the modulator at a whole multiple of the note, from 1 to 8, so the
            // sidebands stay harmonic until clamp_hz limits it. Colour 0.25 gives 1.75, rounded to
            // 2, hence three times the note.
            const float n = std::round(7.0f * c);
            const float modulator_hz = clamp_hz((n + 1.0f) * f);
            const float m = sin2pi(modulator_phase_);
            // The carrier may swing through zero (its phase runs backwards), which keeps it in tune at
            // deep modulation; only the magnitude is limited.
            const float carrier_hz =
                std::clamp(f * (1.0f + (4.0f * p + 4.5f * t) * m), -MAX_MACRO_HZ, MAX_MACRO_HZ);
            const float v = sin2pi(carrier_phase_);
            advance_phase(modulator_phase_, modulator_hz * dt);
            advance_phase(carrier_phase_, carrier_hz * dt);
            return {v, v};
        }
        case RING_SWARM: {
            const float s1 = saw(saw_phase_, f);
            // Timbre detunes the second saw by up to 6 percent and colour stretches it by up to
            // 2.5, so both at full give 2.65 times the note.
            const float s2 = saw(saw2_phase_, clamp_hz(f * (1.0f + 0.06f * t) * (1.0f + 1.5f * c)));
            const float r = 0.8f * t * s1 * s2;
            // Each saw has its own side while their product goes to both. More timbre trades dry
            // saw for product.
            return {(1.0f - 0.5f * t) * s1 + r, (1.0f - 0.5f * t) * s2 + r};
        }
        case CHORD_ORGAN: {
            // Minor third, major third or fifth above, by colour.
            const float k = c < 0.33f ? 1.1892f : (c < 0.66f ? 1.2599f : 1.4983f);
            const float o = 0.6f * organ_.next(*tables_, Wavetable::Organ, f, dt);
            const float h = hammond_.next(*tables_, Wavetable::Hammond, clamp_hz(k * f), dt);
            const float v = fifth_triangle_.next(*tables_, Wavetable::Triangle, clamp_hz(1.4983f * f), dt);
            // Timbre moves the two upper voices apart: the Hammond voice grows on the left, the
            // triangle on the right. At timbre 0.625 both weights are 0.25 and the sides match.
            return {0.8f * (0.25f * v + 0.4f * t * h + o), 0.8f * (0.4f * t * v + 0.25f * h + o)};
        }
        default: {  // PLUCK_STRING
            // The noise is scaled by the pluck level, so it is a burst at the note's start. The
            // saw below keeps feeding the filter after it.
            const float noise = counter_noise(noise_counter_) * p;
            const float x = noise + (0.6f * t + 0.4f) * saw(saw_phase_, f);
            const float hz = std::clamp(f * (3.0f * c + 1.0f), 80.0f, 12000.0f);
            string_.set_coefficients(hz, 6.0f * t + 2.5f, sr);
            const float v = 1.4f * string_.process(x, FilterMode::BandPass);
            return {v, v};
        }
    }
}

UnstagedFrame MacrosynthEngine::render_unstaged() {
    // Nothing advances while the envelope is idle, so phases and pluck level stay where they were
    // until the next note.
    if (stage_.amp_envelope_idle()) return {};
    const ModulationFrame& mod = stage_.tick_modulators();
    // A linear fall measured in seconds, independent of the sample rate: 14.8 per second at morph
    // 0, about 68 ms from 1 to 0, and 0.8 per second at morph 1, which takes 1.25 s.
    pluck_ = std::max(pluck_ - ((1.0f - morph_) * 14.0f + 0.8f) * stage_.dt(), 0.0f);
    // Modulation is added to a local copy, so the instrument's own setting does not drift from
    // frame to frame.
    const float t = std::clamp(timbre_ + mod.x, 0.01f, 1.0f);
    const float c = std::clamp(colour_ + mod.y, 0.01f, 1.0f);
    const StereoFrame s = algorithm_signal(mod.pitch_hz, t, c);
    return {{s.left, s.right}, mod, &stage_};
}

}  // namespace kilnmoth
