// The vector forms of the sine and of the state-variable filter: each lane must give what the scalar
// code gives for that lane's values, to the bit, so that moving a voice onto them changes no sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/svf_lanes.h"
#include "synth/synth_math.h"

namespace kilnmoth {
namespace {

uint32_t bits_of(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

TEST(VectorLanes, SineOfFourPhasesIsTheScalarSineOfEach) {
    std::vector<float> phases;
    for (float p = -3.0f; p < 3.0f; p += 0.000137f) phases.push_back(p);  // the usual range and beyond
    for (float p : {0.0f, -0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.99999994f, 1e-30f, 12345.678f, -9876.5f,
                    std::numeric_limits<float>::quiet_NaN()})
        phases.push_back(p);
    while (phases.size() % 4 != 0) phases.push_back(0.1f);
    long differing = 0;
    for (std::size_t i = 0; i < phases.size(); i += 4) {
        const Float4 lanes = sin2pi(Float4{phases[i], phases[i + 1], phases[i + 2], phases[i + 3]});
        for (int lane = 0; lane < 4; ++lane) {
            const float scalar = sin2pi(phases[i + static_cast<std::size_t>(lane)]);
            differing +=
                std::isnan(scalar) ? !std::isnan(lanes[lane]) : bits_of(lanes[lane]) != bits_of(scalar);
        }
    }
    EXPECT_EQ(differing, 0);
}

// Four filters at different corners and Q on a noisy burst that then decays into the denormal floor.
TEST(VectorLanes, FourFiltersInLanesMatchFourScalarFilters) {
    const float corners[4] = {60.0f, 800.0f, 5000.0f, 23000.0f};
    const float qs[4] = {0.55f, 0.707f, 4.0f, 9.0f};
    SvfCoefficients scalar_coefficients[4];
    SvfState scalar_states[4];
    SvfLaneCoefficients lane_coefficients;
    SvfLaneState lanes;
    for (int i = 0; i < 4; ++i) {
        scalar_coefficients[i].update(corners[i], qs[i], 48000.0f);
        lane_coefficients.set_lane(i, scalar_coefficients[i]);
    }
    uint32_t noise = 1;
    long differing = 0;
    for (int n = 0; n < 192000; ++n) {
        const float x = n < 2000 ? counter_noise(noise) : 0.0f;
        Float4 band, low;
        lanes.tick(splat(x), lane_coefficients, band, low);
        for (int i = 0; i < 4; ++i) {
            float scalar_band, scalar_low;
            scalar_states[i].tick(x, scalar_coefficients[i], scalar_band, scalar_low);
            differing += bits_of(band[i]) != bits_of(scalar_band) || bits_of(low[i]) != bits_of(scalar_low);
        }
    }
    EXPECT_EQ(differing, 0);
    for (int i = 0; i < 4; ++i) {  // the decay reached the floor and was flushed to exact zero
        EXPECT_EQ(lanes.ic1eq[i], 0.0f);
        EXPECT_EQ(lanes.ic2eq[i], 0.0f);
    }
}

}  // namespace
}  // namespace kilnmoth
