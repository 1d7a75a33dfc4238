// Small stereo reverb: per side four DampedCombs in parallel, then two AllpassDiffusers in series.
// Line lengths are fixed in samples at every sample rate.
#pragma once

#include <array>

#include "dsp/stereo_frame.h"
#include "dsp_mixer/allpass_diffuser.h"
#include "dsp_mixer/damped_comb.h"

namespace kilnmoth {

inline constexpr std::array<int, 4> REVERB_COMB_LENGTHS_LEFT = {1687, 1831, 2053, 2251};
inline constexpr std::array<int, 4> REVERB_COMB_LENGTHS_RIGHT = {1709, 1861, 2081, 2281};
inline constexpr std::array<int, 2> REVERB_ALLPASS_LENGTHS_LEFT = {347, 113};
inline constexpr std::array<int, 2> REVERB_ALLPASS_LENGTHS_RIGHT = {359, 127};

class StereoReverb {
  public:
    StereoReverb();  // allocates every line once

    // Sends in, reverb return out. Never allocates.
    StereoFrame process(StereoFrame send, float comb_feedback, float damping);

  private:
    struct Side {
        std::array<DampedComb, 4> combs;
        std::array<AllpassDiffuser, 2> diffusers;
        float process(float input, float comb_feedback, float damping);
    };

    Side left_;
    Side right_;
};

}  // namespace kilnmoth
