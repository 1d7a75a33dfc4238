/*
 * Turns a stereo send into a reverb tail with two sides that share no state and meet only in the
 * cross-mixed input. Within a side the combs all get the same input, and their sum then passes the
 * diffusers one after another. The line lengths differ between the sides, so even a mono send
 * comes back as stereo.
 */
#include "dsp_mixer/stereo_reverb.h"

#include <cmath>

namespace kilnmoth {

namespace {

constexpr float CROSS_FEED = 0.35f;   // share of the opposite send mixed into each side
constexpr float INPUT_SCALE = 0.25f;  // four combs summed

template <typename Line, std::size_t N>
std::array<Line, N> make_lines(const std::array<int, N>& lengths) {
    // Expanding the index pack builds each line straight from its own length, so Line needs no
    // default constructor.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Line, N>{Line(static_cast<std::size_t>(lengths[I]))...};
    }
    (std::make_index_sequence<N>{});
}

}  // namespace

StereoReverb::StereoReverb()
    : left_{make_lines<DampedComb>(REVERB_COMB_LENGTHS_LEFT),
            make_lines<AllpassDiffuser>(REVERB_ALLPASS_LENGTHS_LEFT)},
      right_{make_lines<DampedComb>(REVERB_COMB_LENGTHS_RIGHT),
             make_lines<AllpassDiffuser>(REVERB_ALLPASS_LENGTHS_RIGHT)} {}

float StereoReverb::Side::process(float input, float comb_feedback, float damping) {
    float sum = 0.0f;
    float peak = 0.0f;
    for (DampedComb& comb : combs) {
        const float y = comb.process(input, comb_feedback, damping);
        sum += y;
        peak = std::max(peak, std::fabs(y));
    }
    // Largest comb output of this frame alone, taken before the diffusers.
    comb_peak = peak;
    for (AllpassDiffuser& diffuser : diffusers) sum = diffuser.process(sum);
    return sum;
}

void StereoReverb::Side::reset() {
    for (DampedComb& comb : combs) comb.reset();
    for (AllpassDiffuser& diffuser : diffusers) diffuser.reset();
    comb_peak = 0.0f;
}

void StereoReverb::reset() {
    left_.reset();
    right_.reset();
}

StereoFrame StereoReverb::process(StereoFrame send, float comb_feedback, float damping) {
    // A left-only send of 1.0 enters as 0.25 on the left and 0.0875 on the right.
    const float in_left = INPUT_SCALE * (send.left + CROSS_FEED * send.right);
    const float in_right = INPUT_SCALE * (send.right + CROSS_FEED * send.left);
    return {left_.process(in_left, comb_feedback, damping), right_.process(in_right, comb_feedback, damping)};
}

}  // namespace kilnmoth
