#include "dsp/state_variable_filter.h"

#include <algorithm>
#include <numbers>

#include "dsp/fast_tan.h"

namespace kilnmoth {

void SvfCoefficients::recompute(float hz, float new_q, float sample_rate) {
    frequency = hz;
    if (new_q != q) {  // Q moves rarely; the corner may move every sample
        q = new_q;
        k = 1.0f / new_q;
    }
    // Keep the corner below Nyquist: at low sample rates the 18 kHz ceiling would otherwise wrap the
    // tangent to a negative gain and the filter would blow up.
    const float corner = std::min(hz, 0.49f * sample_rate);
    const float g = tan_first_quadrant(corner * (std::numbers::pi_v<float> / sample_rate));
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

}  // namespace kilnmoth
