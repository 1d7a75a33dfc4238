/*
 * Sizes the line to at least one sample, so that process has an element to read.
 */
#include "dsp_mixer/allpass_diffuser.h"

#include <algorithm>

namespace kilnmoth {

AllpassDiffuser::AllpassDiffuser(std::size_t length) : line_(length > 0 ? length : 1, 0.0f) {}

void AllpassDiffuser::reset() {
    std::fill(line_.begin(), line_.end(), 0.0f);
}

}  // namespace kilnmoth
