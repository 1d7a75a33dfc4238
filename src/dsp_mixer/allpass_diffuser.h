// Schroeder all-pass section with gain 0.5 that smears the comb echoes of the reverb.
#pragma once

#include <cstddef>
#include <vector>

#include "dsp/denormals.h"

namespace kilnmoth {

class AllpassDiffuser {
  public:
    explicit AllpassDiffuser(std::size_t length);  // allocates the zeroed line once

    float process(float x) {  // never allocates
        const float y = line_[position_];
        line_[position_] = flush_denormal(x + 0.5f * y);
        if (++position_ == line_.size()) position_ = 0;
        return y - x;
    }

    std::size_t length() const { return line_.size(); }
    void reset();  // silence: the line cleared

  private:
    std::vector<float> line_;
    std::size_t position_ = 0;
};

}  // namespace kilnmoth
