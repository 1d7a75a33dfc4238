// The vector forms of the sine and of the state-variable filter: each lane must give what the scalar
// code gives for that lane's values, to the bit, so that moving a voice onto them changes no sample.
// The exponential, logarithm and tanh in lanes stand in for the library's: they must stay within a few
// units in the last place of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/exp_log_lanes.h"
#include "dsp/fast_tanh.h"
#include "dsp/signal_math.h"
#include "dsp/svf_lanes.h"
#include "support/float_bits.h"

namespace kilnmoth {
namespace {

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

// Largest error of f over `points` values spread from lo to hi (geometrically when `geometric`), four at a
// time, against the library's reference; relative to the reference where it is above 1, else absolute.
template <typename Lanes, typename Reference>
double worst_error(Lanes f, Reference reference, double lo, double hi, int points, bool geometric) {
    double worst = 0.0;
    for (int i = 0; i < points; i += 4) {
        Float4 x;
        for (int k = 0; k < 4; ++k) {
            const double t = static_cast<double>(i + k) / (points - 1);
            x[k] = static_cast<float>(geometric ? lo * std::pow(hi / lo, t) : lo + (hi - lo) * t);
        }
        const Float4 y = f(x);
        for (int k = 0; k < 4; ++k) {
            const double want = reference(static_cast<double>(x[k]));
            worst = std::max(worst, std::fabs(y[k] - want) / std::max(1.0, std::fabs(want)));
        }
    }
    return worst;
}

TEST(VectorLanes, ExponentialLogarithmAndTanhStayWithinAFewUlpOfTheLibrary) {
    struct Case {
        const char* name;
        double error;
        double limit;
    };
    const auto exp2_l = [](Float4 x) { return exp2_lanes(x); };
    const auto log2_l = [](Float4 x) { return log2_lanes(x); };
    const auto tanh_l = [](Float4 x) { return fast_tanh(x); };
    const auto exp2_d = [](double x) { return std::exp2(x); };
    const auto log2_d = [](double x) { return std::log2(x); };
    const auto tanh_d = [](double x) { return std::tanh(x); };
    const Case cases[] = {
        {"exp2 of -126..127", worst_error(exp2_l, exp2_d, -126.0, 127.0, 200000, false), 2.5e-7},
        {"exp2 of -1..1", worst_error(exp2_l, exp2_d, -1.0, 1.0, 100000, false), 2.5e-7},
        {"log2 of 1e-30..1e30", worst_error(log2_l, log2_d, 1e-30, 1e30, 200000, true), 2.5e-7},
        {"log2 of 0.5..2", worst_error(log2_l, log2_d, 0.5, 2.0, 100000, false), 2.5e-7},
        {"tanh of -40..40", worst_error(tanh_l, tanh_d, -40.0, 40.0, 200000, false), 2.5e-7},
    };
    for (const Case& c : cases) EXPECT_LT(c.error, c.limit) << c.name;

    // Below 0.5 the lanes take the scalar series: the same to the bit; NaN stays NaN.
    for (float x = -0.4999f; x < 0.5f; x += 0.0137f) {
        EXPECT_EQ(bits_of(fast_tanh(splat(x))[2]), bits_of(fast_tanh(x))) << x;
    }
    EXPECT_TRUE(std::isnan(fast_tanh(splat(std::numeric_limits<float>::quiet_NaN()))[0]));
}

}  // namespace
}  // namespace kilnmoth
