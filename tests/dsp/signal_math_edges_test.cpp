// The per-sample maths at the inputs that once broke it: NaN and infinities (cast to int, undefined),
// magnitudes past the int range, and phases so large that adding half a cycle rounds. Each must give
// the value its comment promises, and the lane form the scalar form's bits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/signal_math.h"
#include "support/float_bits.h"

namespace kilnmoth {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// Equal to the bit, any NaN matching any NaN.
bool same(float a, float b) {
    return std::isnan(a) ? std::isnan(b) : bits_of(a) == bits_of(b);
}

float first_lane(Float4 v) {
    return v[0];
}

TEST(SignalMathEdges, FloorIsExactForEveryFloat) {
    struct Case {
        float in, floor;
    };
    const Case cases[] = {
        {NaN, NaN},
        {INF, INF},
        {-INF, -INF},
        {3.0e9f, 3.0e9f},  // past the int range
        {-3.0e9f, -3.0e9f},
        {1.0e30f, 1.0e30f},
        {8388607.5f, 8388607.0f},  // the last floats with a fraction
        {-8388607.5f, -8388608.0f},
        {16777216.0f, 16777216.0f},
        {-0.5f, -1.0f},
        {-2.0f, -2.0f},
        {1e-30f, 0.0f},
        {-1e-30f, -1.0f},
        {0.99999994f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same(floor_small(c.in), c.floor)) << c.in << " gave " << floor_small(c.in);
        EXPECT_TRUE(same(first_lane(floor_small(Float4{c.in, 0.5f, NaN, -INF})), c.floor)) << c.in;
    }
}

TEST(SignalMathEdges, SineOfAnyPhase) {
    struct Case {
        float phase, sine;
    };
    const Case cases[] = {
        {NaN, NaN},           {INF, NaN},
        {-INF, NaN},          {4194304.5f, 0.0f},  // 2^22 + a half cycle
        {8388609.0f, 0.0f},  // 2^23 + 1: adding half a cycle rounds to the next even whole
        {3.0e9f, 0.0f},       {-1.0e30f, 0.0f},
        {4194303.75f, -1.0f},  // the largest phases with a quarter cycle in them
        {-4194303.75f, 1.0f}, {1000.25f, 1.0f},
        {-1000.75f, 1.0f},    {0.25f, 1.0f},
    };
    for (const Case& c : cases) {
        const float s = sin2pi(c.phase);
        if (std::isnan(c.sine)) {
            EXPECT_TRUE(std::isnan(s)) << c.phase;
        } else {
            EXPECT_NEAR(s, c.sine, 1e-6f) << c.phase;
        }
        EXPECT_TRUE(same(first_lane(sin2pi(Float4{c.phase, 0.1f, -INF, 3.0e9f})), s)) << c.phase;
    }
}

TEST(SignalMathEdges, PowersOfTwoStopAtTheEndsOfTheRange) {
    const float top = exp2_fast(127.0f);
    const float bottom = exp2_fast(-126.0f);
    EXPECT_NEAR(top / std::ldexp(1.0f, 127), 1.0f, 1e-6f);
    EXPECT_EQ(bottom, std::numeric_limits<float>::min());
    for (float above : {127.5f, 200.0f, 3.0e9f, INF}) EXPECT_EQ(exp2_fast(above), top) << above;
    for (float below : {-126.5f, -200.0f, -3.0e9f, -INF}) EXPECT_EQ(exp2_fast(below), bottom) << below;
    EXPECT_TRUE(std::isnan(exp2_fast(NaN)));
    EXPECT_TRUE(std::isnan(first_lane(exp2_fast(Float4{NaN, 1.0f, 200.0f, -INF}))));
    EXPECT_EQ(first_lane(exp2_fast(Float4{200.0f, NaN, 0.0f, 0.0f})), top);
    EXPECT_NEAR(note_to_hz(69.0f + 12.0f), 880.0f, 1e-3f);
}

TEST(SignalMathEdges, FractionOfADoubleIsDefinedEverywhere) {
    EXPECT_EQ(fractional(-2.25), 0.75);
    EXPECT_EQ(fractional(1.0e300), 0.0);
    EXPECT_EQ(fractional(-1.0e19), 0.0);  // past the long long range
    EXPECT_TRUE(std::isnan(fractional(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(fractional(std::numeric_limits<double>::infinity())));
}

}  // namespace
}  // namespace kilnmoth
