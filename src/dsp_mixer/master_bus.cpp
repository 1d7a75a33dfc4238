#include "dsp_mixer/master_bus.h"

#include <algorithm>
#include <cmath>

#include "dsp/fast_tanh.h"

namespace kilnmoth {

namespace {

constexpr float LIMITER_ATTACK = 0.08f;     // share of a rising peak taken per sample
constexpr float LIMITER_RELEASE = 0.9995f;  // per-sample decay, about 2000 samples

}  // namespace

StereoFrame MasterLimiter::process(StereoFrame m, float threshold, float ceiling) {
    const float peak = std::max(std::fabs(m.left), std::fabs(m.right));
    if (peak > envelope_) {
        envelope_ += LIMITER_ATTACK * (peak - envelope_);
    } else {
        envelope_ *= LIMITER_RELEASE;
    }
    if (envelope_ > threshold) {
        // Above the threshold the envelope is mapped into the span between threshold and ceiling.
        const float target =
            threshold + (envelope_ - threshold) / std::max(envelope_, 0.001f) * (ceiling - threshold);
        const float gain = std::min(target / std::max(envelope_, 0.0001f), 1.0f);
        m.left *= gain;
        m.right *= gain;
    }
    return {ceiling * fast_tanh(m.left / ceiling), ceiling * fast_tanh(m.right / ceiling)};
}

}  // namespace kilnmoth
