// Feedback comb with a one-pole low-pass (the "filter store") in its loop: one reverb tail line.
#pragma once

#include <cstddef>
#include <vector>

#include "dsp/denormals.h"

namespace kilnmoth {

class DampedComb {
  public:
    explicit DampedComb(std::size_t length);  // allocates the zeroed line once

    // Returns the line's output y; writes input + store * feedback. Never allocates.
    float process(float input, float feedback, float damping) {
        const float y = line_[position_];
        store_ = flush_denormal(damping * store_ + (1.0f - damping) * y);
        line_[position_] = flush_denormal(input + store_ * feedback);
        if (++position_ == line_.size()) position_ = 0;
        return y;
    }

    std::size_t length() const { return line_.size(); }
    void reset();  // silence: the line and the filter store cleared

  private:
    std::vector<float> line_;
    std::size_t position_ = 0;
    float store_ = 0.0f;
};

}  // namespace kilnmoth
