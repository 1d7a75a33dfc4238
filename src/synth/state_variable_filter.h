// Trapezoidal (zero-delay-feedback) state-variable filter. The coefficients are cached and
// recomputed only when the frequency or Q change, since that costs a tangent.
#pragma once

namespace kilnmoth {

enum class FilterMode { LowPass = 0, HighPass = 1, BandPass = 2, Notch = 3 };

struct SvfCoefficients {
    float frequency = -1.0f;  // the key of the cached values; negative = not yet computed
    float q = -1.0f;
    float k = 1.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;

    // Recomputes only when frequency or q differ from the cached key.
    void update(float hz, float new_q, float sample_rate) {
        if (hz == frequency && new_q == q) return;
        recompute(hz, new_q, sample_rate);
    }
    void recompute(float hz, float new_q, float sample_rate);  // g = tan(pi f / sr), k = 1/Q
};

struct SvfOutputs {
    float low = 0.0f;
    float band = 0.0f;
    float high = 0.0f;
    float notch = 0.0f;
};

// Adding and removing this flushes a state that has decayed into the denormal range (where every
// operation costs a hundred cycles) to zero; values above about 1e-11 pass unchanged.
inline constexpr float DENORMAL_GUARD = 1e-18f;

struct SvfState {
    float ic1eq = 0.0f;
    float ic2eq = 0.0f;

    // Returns the band (v1) and low (v2) signals; the other responses are mixes of these.
    void tick(float input, const SvfCoefficients& c, float& band, float& low) {
        const float v3 = input - ic2eq;
        const float v1 = c.a1 * ic1eq + c.a2 * v3;
        const float v2 = ic2eq + c.a2 * ic1eq + c.a3 * v3;
        ic1eq = (2.0f * v1 - ic1eq + DENORMAL_GUARD) - DENORMAL_GUARD;
        ic2eq = (2.0f * v2 - ic2eq + DENORMAL_GUARD) - DENORMAL_GUARD;
        band = v1;
        low = v2;
    }
    // Low-pass (0, 0, 1), high-pass (1, -k, -1), band-pass (0, 1, 0), notch (1, -k, 0) of input, band, low.
    float process(float input, const SvfCoefficients& c, FilterMode mode) {
        float band, low;
        tick(input, c, band, low);
        switch (mode) {
            case FilterMode::LowPass: return low;
            case FilterMode::HighPass: return input - c.k * band - low;
            case FilterMode::BandPass: return band;
            case FilterMode::Notch: return input - c.k * band;
        }
        return low;
    }
    void reset() { ic1eq = ic2eq = 0.0f; }
};

// A band-pass with its own state and coefficient cache (the macro engine's formant and string filters).
struct BandPassFilter {
    SvfCoefficients coefficients;
    SvfState state;
    float process(float input, float hz, float q, float sample_rate) {
        coefficients.update(hz, q, sample_rate);
        return state.process(input, coefficients, FilterMode::BandPass);
    }
};

}  // namespace kilnmoth
