// Two 4096-sample lines read at 340 +- depth samples behind a shared write position, the right side
// a quarter LFO cycle ahead of the left.
#pragma once

#include <vector>

#include "dsp/stereo_frame.h"

namespace kilnmoth {

inline constexpr int CHORUS_LINE_SAMPLES = 4096;
inline constexpr float CHORUS_CENTRE_DELAY = 340.0f;  // with the deepest 332 this stays 8 samples behind

class StereoChorus {
  public:
    StereoChorus();  // allocates both lines once

    // Writes the chorus bus, returns the chorus return. Never allocates.
    StereoFrame process(StereoFrame bus, float rate_hz, float depth, float sample_rate);

  private:
    float read(const std::vector<float>& line, double position) const;

    std::vector<float> left_;
    std::vector<float> right_;
    int write_ = 0;
    double phase_ = 0.0;  // 0..1
};

}  // namespace kilnmoth
