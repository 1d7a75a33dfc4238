// Tempo-synced ping-pong delay: two 96000-sample lines, each fed by the other side's echo through a
// 3400 Hz low-pass, so repeats alternate sides and darken.
#pragma once

#include <vector>

#include "dsp/stereo_frame.h"
#include "dsp_mixer/mixer_state_variable_filter.h"

namespace kilnmoth {

inline constexpr float DELAY_FEEDBACK_LOWPASS_HZ = 3400.0f;

class PingPongDelay {
  public:
    explicit PingPongDelay(float sample_rate);  // allocates both lines once

    void set_length(int samples);  // clamped to 256..95996; moves the read position at once
    int length() const { return length_; }

    // Writes the delay bus plus crossed feedback, returns the unfiltered echo. Never allocates.
    StereoFrame process(StereoFrame bus, float feedback);

  private:
    std::vector<float> left_;
    std::vector<float> right_;
    int write_ = 0;
    int length_;
    MixerStateVariableFilter lowpass_left_;
    MixerStateVariableFilter lowpass_right_;
};

}  // namespace kilnmoth
