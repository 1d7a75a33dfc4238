// 2^x and log2(x) in the lanes of a vector, for the insert racks that run four tracks at once: a call
// into the C library stops for each lane and spills the vectors around it. Both are within about two
// units in the last place of the library's results, far below anything audible.
#pragma once

#include <cstdint>

#include "dsp/float4.h"

namespace kilnmoth {

// 2^y for -126 <= y <= 127 (beyond, the ends; NaN stays NaN). y = n + f with n whole and |f| <= 1/2;
// 2^f is e^(f ln 2) by its Taylor series to the 7th power (error under 6e-9), and n goes into the
// exponent bits.
inline Float4 exp2_lanes(Float4 y) {
    y = select(y > splat(127.0f), splat(127.0f), y);
    y = select(y < splat(-126.0f), splat(-126.0f), y);
    const Float4 n = round_half_even(y);
    const Float4 t = (y - n) * splat(0.6931471805599453f);
    const Float4 t2 = t * t;
    const Float4 t4 = t2 * t2;
    const Float4 p = ((splat(1.0f) + t) + t2 * (splat(0.5f) + t * splat(1.0f / 6.0f))) +
                     t4 * ((splat(1.0f / 24.0f) + t * splat(1.0f / 120.0f)) +
                           t2 * (splat(1.0f / 720.0f) + t * splat(1.0f / 5040.0f)));
    const Int4 exponent = (__builtin_convertvector(n, Int4) + 127) << 23;
    return p * reinterpret_cast<Float4>(exponent);
}

// log2(x) for positive normal x. x = m 2^e with sqrt(1/2) <= m < sqrt(2); ln m = 2 atanh(s) with
// s = (m - 1)/(m + 1), |s| < 0.172, by its series to s^9 (error under 1e-9).
inline Float4 log2_lanes(Float4 x) {
    const Int4 bits = reinterpret_cast<Int4>(x);
    Int4 e = ((bits >> 23) & 0xFF) - 127;
    Float4 m = reinterpret_cast<Float4>((bits & 0x7FFFFF) | 0x3F800000);  // 1 <= m < 2
    const Int4 high = m > splat(1.41421356f);
    m = select(high, m * splat(0.5f), m);
    e -= high;  // a true lane is -1
    const Float4 s = (m - splat(1.0f)) / (m + splat(1.0f));
    const Float4 s2 = s * s;
    const Float4 s4 = s2 * s2;
    const Float4 series = (splat(1.0f) + s2 * splat(1.0f / 3.0f)) +
                          s4 * ((splat(1.0f / 5.0f) + s2 * splat(1.0f / 7.0f)) + s4 * splat(1.0f / 9.0f));
    constexpr float TWO_LOG2_E = 2.8853900817779268f;  // 2 / ln 2
    return __builtin_convertvector(e, Float4) + s * series * splat(TWO_LOG2_E);
}

}  // namespace kilnmoth
