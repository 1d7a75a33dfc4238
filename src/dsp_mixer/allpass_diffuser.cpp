#include "dsp_mixer/allpass_diffuser.h"

namespace kilnmoth {

AllpassDiffuser::AllpassDiffuser(std::size_t length) : line_(length > 0 ? length : 1, 0.0f) {}

}  // namespace kilnmoth
