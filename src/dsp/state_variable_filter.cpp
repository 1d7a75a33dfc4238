#include "dsp/state_variable_filter.h"

#include <algorithm>

namespace kilnmoth {

void SvfCoefficients::recompute(float hz, float new_q, float sample_rate) {
    frequency = hz;
    if (new_q != q) {  // Q moves rarely; the corner may move every sample
        q = new_q;
        k = 1.0f / new_q;
    }
    // Keep the corner below Nyquist: at low sample rates the 18 kHz ceiling would otherwise wrap the
    // tangent to a negative gain and the filter would blow up.
    const SvfGains<float> gains = svf_gains(std::min(hz, 0.49f * sample_rate), k, sample_rate);
    a1 = gains.a1;
    a2 = gains.a2;
    a3 = gains.a3;
}

}  // namespace kilnmoth
