/*
 * Sizes the comb's line to at least one sample, which process needs, and clears it.
 */
#include "dsp_mixer/damped_comb.h"

#include <algorithm>

namespace kilnmoth {

DampedComb::DampedComb(std::size_t length) : line_(length > 0 ? length : 1, 0.0f) {}

void DampedComb::reset() {
    std::fill(line_.begin(), line_.end(), 0.0f);
    store_ = 0.0f;
}

}  // namespace kilnmoth
