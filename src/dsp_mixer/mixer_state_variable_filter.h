// Trapezoidal (zero-delay-feedback) state-variable filter used by the insert EQ and the delay feedback.
// g = tan(pi f / fs), k = 1/Q, a1 = 1/(1 + g(g + k)), a2 = g a1, a3 = g a2.
#pragma once

#include <cmath>
#include <numbers>

namespace kilnmoth {

class MixerStateVariableFilter {
  public:
    struct Outputs {
        float low = 0.0f;
        float band = 0.0f;  // peak gain Q at the centre frequency
        float high = 0.0f;
    };

    // Recomputes the coefficients only when frequency, Q or sample rate changed.
    void set_coefficients(float frequency_hz, float q, float sample_rate) {
        if (frequency_hz == frequency_ && q == q_ && sample_rate == sample_rate_) return;
        frequency_ = frequency_hz;
        q_ = q;
        sample_rate_ = sample_rate;
        // Keep the corner below Nyquist so tan() stays finite at low sample rates.
        const float corner = std::fmin(frequency_hz, 0.49f * sample_rate);
        const float g = std::tan(std::numbers::pi_v<float> * corner / sample_rate);
        k_ = 1.0f / q;
        a1_ = 1.0f / (1.0f + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }

    Outputs process(float x) {  // one sample; no allocation
        const float v3 = x - ic2eq_;
        const float v1 = a1_ * ic1eq_ + a2_ * v3;
        const float v2 = ic2eq_ + a2_ * ic1eq_ + a3_ * v3;
        ic1eq_ = 2.0f * v1 - ic1eq_;
        ic2eq_ = 2.0f * v2 - ic2eq_;
        return {v2, v1, x - k_ * v1 - v2};
    }

    void reset() {
        ic1eq_ = 0.0f;
        ic2eq_ = 0.0f;
    }

  private:
    float frequency_ = -1.0f;
    float q_ = -1.0f;
    float sample_rate_ = -1.0f;
    float k_ = 0.0f;
    float a1_ = 0.0f;
    float a2_ = 0.0f;
    float a3_ = 0.0f;
    float ic1eq_ = 0.0f;
    float ic2eq_ = 0.0f;
};

}  // namespace kilnmoth
