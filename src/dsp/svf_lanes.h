// Up to four state-variable filters side by side in the lanes of one vector, each lane with its own
// coefficients: one tick costs about what one filter costs. Lane by lane the arithmetic is that of
// SvfState::tick, in the same order, so each lane's result is the same to the bit.
#pragma once

#include "dsp/denormals.h"
#include "dsp/float4.h"
#include "dsp/state_variable_filter.h"

namespace kilnmoth {

// flush_denormal on every lane: below the floor becomes zero, anything else (a NaN too) stays.
inline Float4 flush_denormals(Float4 v) {
    const Int4 keep = ~(abs_lanes(v) < splat(DENORMAL_FLOOR));
    return reinterpret_cast<Float4>(keep & reinterpret_cast<Int4>(v));
}

struct SvfLaneCoefficients {
    Float4 a1{};
    Float4 a2{};
    Float4 a3{};

    void set_lane(int lane, const SvfCoefficients& c) {
        a1[lane] = c.a1;
        a2[lane] = c.a2;
        a3[lane] = c.a3;
    }
};

struct SvfLaneState {
    Float4 ic1eq{};
    Float4 ic2eq{};

    // Band (v1) and low (v2) of every lane, as SvfState::tick gives them.
    void tick(Float4 input, const SvfLaneCoefficients& c, Float4& band, Float4& low) {
        const Float4 v3 = input - ic2eq;
        const Float4 v1 = c.a1 * ic1eq + c.a2 * v3;
        const Float4 v2 = ic2eq + c.a2 * ic1eq + c.a3 * v3;
        ic1eq = flush_denormals(splat(2.0f) * v1 - ic1eq);
        ic2eq = flush_denormals(splat(2.0f) * v2 - ic2eq);
        band = v1;
        low = v2;
    }
    void reset() { ic1eq = ic2eq = Float4{}; }
};

}  // namespace kilnmoth
