// Four floats in the lanes of one vector, through GCC's vector extensions: SSE on x86-64, NEON on
// AArch64, with no instruction-set flags. Arithmetic on a Float4 is lane by lane the arithmetic on a
// float, so code written for both gives each lane the result of the scalar code to the bit.
#pragma once

#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kilnmoth {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

inline Float4 splat(float v) {
    return Float4{v, v, v, v};
}

// A lane mask (all ones where true, as comparisons give) from the low four bits of `bits`. Read from a
// table: a mask put together lane by lane in memory and then read whole stalls the processor.
inline Int4 lane_mask(unsigned bits) {
    static constexpr Int4 MASKS[16] = {
        {0, 0, 0, 0},   {-1, 0, 0, 0},   {0, -1, 0, 0},   {-1, -1, 0, 0},   {0, 0, -1, 0},  {-1, 0, -1, 0},
        {0, -1, -1, 0}, {-1, -1, -1, 0}, {0, 0, 0, -1},   {-1, 0, 0, -1},   {0, -1, 0, -1}, {-1, -1, 0, -1},
        {0, 0, -1, -1}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, -1},
    };
    return MASKS[bits & 15u];
}

// `yes` in the lanes of `mask`, `no` in the others; bit for bit, NaN included.
inline Float4 select(Int4 mask, Float4 yes, Float4 no) {
    return reinterpret_cast<Float4>((mask & reinterpret_cast<Int4>(yes)) |
                                    (~mask & reinterpret_cast<Int4>(no)));
}

// std::clamp in every lane.
inline Float4 clamp_lanes(Float4 v, float lo, float hi) {
    return v < lo ? splat(lo) : hi < v ? splat(hi) : v;
}

// Whether any lane of a mask (all ones or all zeros in each lane) is set. On x86-64 the sign bits in one
// instruction: reading the lanes one by one costs a move out of the vector for each.
inline bool any_lane(Int4 mask) {
#if defined(__SSE__)
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

inline Float4 abs_lanes(Float4 v) {
    return reinterpret_cast<Float4>(reinterpret_cast<Int4>(v) & 0x7FFFFFFF);
}

// copysign in every lane, for a non-negative `magnitude`: its value with the sign bit of `sign`.
inline Float4 copysign_lanes(Float4 magnitude, Float4 sign) {
    return reinterpret_cast<Float4>(reinterpret_cast<Int4>(magnitude) |
                                    (reinterpret_cast<Int4>(sign) & int32_t{INT32_MIN}));
}

// nearbyint in every lane, rounding halves to even as the default rounding mode does. Below 2^23 in
// magnitude, adding and taking away 2^23 leaves the nearest integer; from there on every float is one
// (NaN stays NaN).
inline Float4 round_half_even(Float4 v) {
    const Float4 magnitude = abs_lanes(v);
    const Float4 two_23 = splat(8388608.0f);
    const Float4 rounded = (magnitude + two_23) - two_23;
    return select(magnitude < two_23, copysign_lanes(rounded, v), v);
}

}  // namespace kilnmoth
