// Peak limiter with a soft knee towards the ceiling, then a tanh soft ceiling.
#pragma once

#include "dsp/stereo_frame.h"

namespace kilnmoth {

class MasterLimiter {
  public:
    // Limits then soft-clips one frame; |output| < ceiling always. Never allocates.
    StereoFrame process(StereoFrame m, float threshold, float ceiling);
    float envelope() const { return envelope_; }

  private:
    float envelope_ = 0.0f;
};

}  // namespace kilnmoth
