#include "synth/state_variable_filter.h"

#include "synth/synth_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kilnmoth {

void SvfCoefficients::recompute(float hz, float new_q, float sample_rate) {
    frequency = hz;
    q = new_q;
    // Keep the corner below Nyquist: at low sample rates the 18 kHz ceiling would otherwise wrap the
    // tangent to a negative gain and the filter would blow up.
    const float corner = std::min(hz, 0.49f * sample_rate);
    const float g = tan_first_quadrant(std::numbers::pi_v<float> * corner / sample_rate);
    k = 1.0f / new_q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

}  // namespace kilnmoth
