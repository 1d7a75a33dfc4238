// The one state-variable filter of the program: trapezoidal (zero-delay feedback), with
// g = tan(pi f / fs), k = 1/Q, a1 = 1/(1 + g(g + k)), a2 = g a1, a3 = g a2. The voices' filter stage
// shares one set of coefficients between the states of both sides; the inserts, the delay feedback and
// the macro engine's formants use StateVariableFilter, which keeps its own. Coefficients are cached
// and recomputed only when the frequency or Q change, since that costs a tangent.
#pragma once

#include <numbers>

#include "dsp/denormals.h"
#include "dsp/fast_tan.h"

namespace kilnmoth {

enum class FilterMode { LowPass = 0, HighPass = 1, BandPass = 2, Notch = 3 };

// The three gains of a corner (kept below Nyquist by the caller) and k: for one filter, or lane by lane
// for four corners in a vector, the same arithmetic.
template <typename Real>
struct SvfGains {
    Real a1;
    Real a2;
    Real a3;
};
template <typename Real>
inline SvfGains<Real> svf_gains(Real corner_hz, float k, float sample_rate) {
    const Real g = tan_first_quadrant(corner_hz * (std::numbers::pi_v<float> / sample_rate));
    const Real a1 = 1.0f / (1.0f + g * (g + k));
    const Real a2 = g * a1;
    return {a1, a2, g * a2};
}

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

struct SvfState {
    float ic1eq = 0.0f;
    float ic2eq = 0.0f;

    // Returns the band (v1) and low (v2) signals; the other responses are mixes of these.
    void tick(float input, const SvfCoefficients& c, float& band, float& low) {
        const float v3 = input - ic2eq;
        const float v1 = c.a1 * ic1eq + c.a2 * v3;
        const float v2 = ic2eq + c.a2 * ic1eq + c.a3 * v3;
        ic1eq = flush_denormal(2.0f * v1 - ic1eq);
        ic2eq = flush_denormal(2.0f * v2 - ic2eq);
        band = v1;
        low = v2;
    }
    // Low-pass (0, 0, 1), high-pass (1, -k, -1), band-pass (0, 1, 0), notch (1, -k, 0) of input, band, low.
    float process(float input, const SvfCoefficients& c, FilterMode mode) {
        float band, low;
        tick(input, c, band, low);
        switch (mode) {
            case FilterMode::LowPass:
                return low;
            case FilterMode::HighPass:
                return input - c.k * band - low;
            case FilterMode::BandPass:
                return band;
            case FilterMode::Notch:
                return input - c.k * band;
        }
        return low;
    }
    void reset() { ic1eq = ic2eq = 0.0f; }
};

// A filter with its own coefficients and state, for one signal.
class StateVariableFilter {
  public:
    struct Outputs {
        float low = 0.0f;
        float band = 0.0f;  // peak gain Q at the centre frequency
        float high = 0.0f;
    };

    // Recomputes the coefficients only when frequency or Q changed.
    void set_coefficients(float hz, float q, float sample_rate) { coefficients_.update(hz, q, sample_rate); }
    Outputs process(float input) {  // one sample; never allocates
        float band, low;
        state_.tick(input, coefficients_, band, low);
        return {low, band, input - coefficients_.k * band - low};
    }
    float process(float input, FilterMode mode) { return state_.process(input, coefficients_, mode); }
    void reset() { state_.reset(); }

  private:
    SvfCoefficients coefficients_;
    SvfState state_;
};

}  // namespace kilnmoth
