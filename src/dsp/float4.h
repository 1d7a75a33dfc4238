// Four floats in the lanes of one vector, through GCC's vector extensions: SSE on x86-64, NEON on
// AArch64, with no instruction-set flags. Arithmetic on a Float4 is lane by lane the arithmetic on a
// float, so code written for both gives each lane the result of the scalar code to the bit.
#pragma once

#include <cstdint>

namespace kilnmoth {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

inline Float4 splat(float v) {
    return Float4{v, v, v, v};
}

}  // namespace kilnmoth
