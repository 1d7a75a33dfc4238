#include "dsp_mixer/damped_comb.h"

namespace kilnmoth {

DampedComb::DampedComb(std::size_t length) : line_(length > 0 ? length : 1, 0.0f) {}

}  // namespace kilnmoth
