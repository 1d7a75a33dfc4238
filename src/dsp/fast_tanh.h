// tanh for 32-bit floats, as accurate as the C library's tanhf (within 2e-7 relative) at a third of
// its cost: the voices, inserts and master bus call it for every sample of every track.
#pragma once

#include <cmath>

#include "dsp/exp_log_lanes.h"
#include "dsp/float4.h"

namespace kilnmoth {

// The Taylor series to x^17, for |x| < 0.5 (where the next term is under 2e-8 of the result). Summed in
// pairs (Estrin's scheme): half the chain of dependent operations of the nested form. For a float or,
// lane by lane, a vector of floats.
template <typename Real>
inline Real tanh_series(Real x) {
    const Real x2 = x * x;
    const Real x4 = x2 * x2;
    const Real x8 = x4 * x4;
    const Real p = ((-0.3333333333333333f + 0.13333333333333333f * x2) +
                    x4 * (-0.05396825396825397f + 0.021869488536155203f * x2)) +
                   x8 * ((-0.008863235529902197f + 0.003592128036572481f * x2) +
                         x4 * (-0.0014558343870513183f + 0.000590027440945586f * x2));
    return x + x * x2 * p;
}

inline float fast_tanh(float x) {
    const float a = std::fabs(x);
    if (a < 0.5f) return tanh_series(x);
    // Above 0.5 the result is at least 0.46, so 1 - 2/(e^2a + 1) loses nothing to cancellation.
    return std::copysign(1.0f - 2.0f / (std::exp(2.0f * a) + 1.0f), x);
}

// fast_tanh in every lane, with the exponential worked out in the lanes too: within 3e-7 of the float
// version. Where no lane reaches 0.5 the result is the float version's to the bit.
inline Float4 fast_tanh(Float4 x) {
    const Float4 a = abs_lanes(x);
    const Int4 small = a < splat(0.5f);
    const Float4 series = tanh_series(x);
    if (!any_lane(~small)) return series;
    constexpr float TWO_LOG2_E = 2.8853900817779268f;  // e^2a = 2^(2a / ln 2)
    const Float4 e = exp2_lanes(a * splat(TWO_LOG2_E));
    const Float4 magnitude = splat(1.0f) - splat(2.0f) / (e + splat(1.0f));
    return select(small, series, copysign_lanes(magnitude, x));
}

}  // namespace kilnmoth
