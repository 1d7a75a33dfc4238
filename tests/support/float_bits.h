// A float's bit pattern, for tests that compare results to the bit (NaN and signed zero included).
#pragma once

#include <cstdint>
#include <cstring>

namespace kilnmoth {

inline uint32_t bits_of(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace kilnmoth
