/*
 * Computes the filter's cached gains, and stores frequency and Q as the key by which update()
 * skips the tangent.
 */
#include "synth/state_variable_filter.h"

#include <cmath>
#include <numbers>

namespace kilnmoth {

void SvfCoefficients::recompute(float hz, float new_q, float sample_rate) {
    frequency = hz;
    q = new_q;
    const float g = std::tan(std::numbers::pi_v<float> * hz / sample_rate);
    k = 1.0f / new_q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

}  // namespace kilnmoth
