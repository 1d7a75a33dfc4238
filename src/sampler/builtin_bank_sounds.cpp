/*
 * Renders the built-in bank sounds as 48 kHz mono float samples from fixed formulas and fixed
 * noise seeds, so repeated calls give the same sound. The two drum patterns share one renderer,
 * which walks 16 steps and asks a voice function for one sample at a time, handing it the sample's
 * index within the step, fresh noise and the step's phase. The chord and the vocal phrase are
 * instead computed directly from elapsed time. Each voice is shaped by exponential decays and
 * bounded by tanh or a clamp, so results stay within -1..1.
 */
#include "sampler/builtin_bank_sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace kilnmoth {

namespace {

constexpr float RATE = 48000.0f;
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

// 32-bit linear congruential noise, advanced once per sample before the sample is computed.
class BankNoise {
  public:
    explicit BankNoise(uint32_t seed) : state_(seed) {}
    float next() {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly: 0 maps to -1 and 16777215 to +1.
        return static_cast<float>(state_ >> 8) / 16777215.0f * 2.0f - 1.0f;
    }

  private:
    uint32_t state_;
};

// An oscillator phase that restarts at every step and advances by frequency / 48000 before use.
struct StepPhase {
    // Counted in cycles, not radians, so callers multiply by TWO_PI. Summing per sample keeps the
    // sine continuous while its frequency sweeps.
    float value = 0.0f;
    float advance(float frequency) {
        value += frequency / RATE;
        return value;
    }
};

enum class BreakVoice { Kick, Snare, Tom, DoubleTom, Cymbal, Hat };
enum class ChopVoice { Snare, Kick, Ghost };

constexpr std::array<BreakVoice, 16> BREAK_PATTERN = {
    BreakVoice::Kick,  BreakVoice::Hat,   BreakVoice::Kick,   BreakVoice::Hat,
    BreakVoice::Snare, BreakVoice::Hat,   BreakVoice::Tom,    BreakVoice::Hat,
    BreakVoice::Hat,   BreakVoice::Snare, BreakVoice::Kick,   BreakVoice::Hat,
    BreakVoice::Snare, BreakVoice::Kick,  BreakVoice::Cymbal, BreakVoice::DoubleTom};

constexpr std::array<ChopVoice, 16> CHOP_PATTERN = {
    ChopVoice::Kick,  ChopVoice::Kick,  ChopVoice::Ghost, ChopVoice::Ghost,
    ChopVoice::Snare, ChopVoice::Ghost, ChopVoice::Ghost, ChopVoice::Snare,
    ChopVoice::Ghost, ChopVoice::Snare, ChopVoice::Kick,  ChopVoice::Ghost,
    ChopVoice::Snare, ChopVoice::Ghost, ChopVoice::Snare, ChopVoice::Ghost};

constexpr int DOUBLE_TOM_RESTART = 2812;  // the second tom hit, half a step in

// The pitch falls from 270 Hz towards 210 Hz. The noise decays a little slower than the body, so
// the tail turns noisier.
float tom(float t, float noise, StepPhase& phase) {
    const float f = 60.0f * std::exp(-60.0f * t) + 210.0f;
    const float body = std::sin(TWO_PI * phase.advance(f));
    return std::tanh(0.45f * body * std::exp(-24.0f * t) + 0.55f * noise * std::exp(-20.0f * t));
}

float break_sample(BreakVoice voice, int n, float noise, StepPhase& phase) {
    const float t = static_cast<float>(n) / RATE;
    switch (voice) {
        case BreakVoice::Kick: {
            // Sweeps from 183 Hz down towards 48 Hz. The noise dies about fifteen times faster
            // than the body and is heard only as a click at the start.
            const float f = 135.0f * std::exp(-42.0f * t) + 48.0f;
            const float body = std::sin(TWO_PI * phase.advance(f));
            return std::tanh(1.2f * body * std::exp(-9.5f * t) + 0.35f * noise * std::exp(-140.0f * t));
        }
        case BreakVoice::Snare: {
            const float f = 90.0f * std::exp(-55.0f * t) + 185.0f;
            const float body = std::sin(TWO_PI * phase.advance(f));
            return std::tanh(0.65f * body * std::exp(-18.0f * t) + 0.75f * noise * std::exp(-14.0f * t));
        }
        case BreakVoice::Tom:
            return tom(t, noise, phase);
        case BreakVoice::DoubleTom: {
            // Sample 2811 is still 2811 into the first hit, while 2812 counts as 0, so pitch sweep
            // and decay start over. The phase is not reset and runs on through the second hit.
            const int since_hit = n >= DOUBLE_TOM_RESTART ? n - DOUBLE_TOM_RESTART : n;
            return tom(static_cast<float>(since_hit) / RATE, noise, phase);
        }
        case BreakVoice::Cymbal: {
            // The frequencies are fixed, so the sines come straight from t and the phase stays
            // unused. The weights add up to 1.1, so early peaks can reach the clamp.
            const float v = (0.2f * std::sin(TWO_PI * 3240.0f * t) + 0.7f * noise +
                             0.2f * std::sin(TWO_PI * 4780.0f * t)) *
                            std::exp(-11.0f * t);
            return std::clamp(v, -0.9f, 0.9f);
        }
        case BreakVoice::Hat: {
            const float v =
                (0.25f * std::sin(TWO_PI * 4100.0f * t) + 0.75f * noise) * std::exp(-42.0f * t) * 0.65f;
            return std::clamp(v, -0.8f, 0.8f);
        }
    }
    // All enumerators return above; this covers only a value outside the enum.
    return 0.0f;
}

float chop_sample(ChopVoice voice, int n, float noise, StepPhase& phase) {
    const float t = static_cast<float>(n) / RATE;
    // This noisy layer is part of all three voices and peaks at 0.35.
    const float base = (0.7f * noise + 0.3f * std::sin(TWO_PI * 5120.0f * t)) * std::exp(-16.0f * t) * 0.35f;
    // Ghost has no branch of its own: it keeps this value, at most 0.49. The other voices replace
    // it.
    float v = base * 1.4f;
    if (voice == ChopVoice::Snare) {
        const float f = 110.0f * std::exp(-50.0f * t) + 220.0f;
        const float body = std::sin(TWO_PI * phase.advance(f));
        v = std::tanh(0.8f * noise * std::exp(-13.0f * t) + 0.6f * body * std::exp(-16.0f * t) + base);
    } else if (voice == ChopVoice::Kick) {
        const float f = 160.0f * std::exp(-48.0f * t) + 54.0f;
        // The layer and the sine can add up to 1.35 here, with no tanh around them, so the final
        // clamp does real work for this voice.
        v = base + std::sin(TWO_PI * phase.advance(f)) * std::exp(-10.5f * t);
    }
    return std::clamp(v, -0.95f, 0.95f);
}

// Calls render once per sample, in order, because both the noise and the phase advance with each
// call. The phase is new for each step, so a hit starts the same way wherever it falls, while the
// continuing noise makes repeated hits differ in detail.
template <typename Voice, typename Render>
std::vector<float> render_pattern(const std::array<Voice, 16>& pattern, uint32_t seed, Render render) {
    std::vector<float> out;
    out.reserve(BANK_BREAK_SAMPLES);
    BankNoise noise(seed);  // carries on across steps
    for (const Voice voice : pattern) {
        StepPhase phase;
        for (int n = 0; n < BANK_STEP_SAMPLES; ++n) out.push_back(render(voice, n, noise.next(), phase));
    }
    return out;
}

// A ramp from -1 up to just below +1, once per cycle. It starts at -1 when t is 0, so a caller
// needs a fade-in to avoid a click.
float saw(float frequency, float t) {
    const float x = frequency * t;
    return 2.0f * (x - std::floor(x)) - 1.0f;
}

}  // namespace

std::vector<float> synthesize_drum_break() {
    return render_pattern(BREAK_PATTERN, 0x12345678u, break_sample);
}

std::vector<float> synthesize_amen_chop() {
    return render_pattern(CHOP_PATTERN, 0x87654321u, chop_sample);
}

std::vector<float> synthesize_chord_stab() {
    constexpr std::array<float, 5> CHORD_HZ = {261.63f, 311.13f, 392.0f, 466.16f, 587.33f};
    std::vector<float> out(BANK_ONE_SECOND);
    for (int n = 0; n < BANK_ONE_SECOND; ++n) {
        const float t = static_cast<float>(n) / RATE;
        float sum = 0.0f;
        for (const float f : CHORD_HZ) sum += saw(f, t);
        // The first factor is 0 at t = 0 and rises with a 4 ms time constant, hiding the jump of
        // five saws starting together at -1. The second has decayed to about 0.011 after one
        // second.
        const float envelope = (1.0f - std::exp(-250.0f * t)) * std::exp(-4.5f * t);
        // Five saws reach at most 5 in sum, so tanh sees up to 1.6 and rounds off the loud start.
        out[n] = std::tanh(sum * 0.32f * envelope);
    }
    return out;
}

// Also serves as the replacement for a microphone take that is too short, so changing it alters
// those takes as well.
std::vector<float> synthesize_vocal_phrase() {
    std::vector<float> out(BANK_ONE_SECOND);
    for (int n = 0; n < BANK_ONE_SECOND; ++n) {
        const float t = static_cast<float>(n) / RATE;
        const float envelope = (1.0f - std::exp(-80.0f * t)) * std::exp(-2.2f * t);
        // The vibrato term multiplies t directly (not integrated): that wobble is the sound.
        const float voice = std::sin(TWO_PI * t * (220.0f + 3.5f * std::sin(TWO_PI * 5.5f * t)));
        // Here too the modulated frequency multiplies t, so the pitch swings grow wider as the
        // phrase goes on.
        const float formant_a = std::sin(TWO_PI * t * (650.0f + 250.0f * std::sin(3.0f * t)));
        const float formant_b = std::sin(TWO_PI * t * (1450.0f + 450.0f * std::cos(4.5f * t)));
        out[n] = std::tanh((0.55f * formant_a + voice + 0.35f * formant_b) * 0.65f * envelope);
    }
    return out;
}

}  // namespace kilnmoth
