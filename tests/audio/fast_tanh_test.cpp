/*
 * Sweeps fast_tanh from -30 to 30 in about two million steps, bounds its relative error against
 * std::tanh, then pins zero, tiny, saturated and NaN inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/fast_tanh.h"

namespace kilnmoth {
namespace {

TEST(FastTanh, MatchesTanhToFloatPrecisionEverywhere) {
    double worst = 0.0;
    for (double x = -30.0; x <= 30.0; x += 3e-5) {
        const auto f = static_cast<float>(x);
        // The reference takes the rounded f, not x, so rounding the input does not count as error.
        const double exact = std::tanh(static_cast<double>(f));
        if (exact == 0.0) continue;
        worst = std::max(worst, std::fabs(fast_tanh(f) - exact) / std::fabs(exact));
    }
    EXPECT_LT(worst, 2.5e-7);
    EXPECT_EQ(fast_tanh(0.0f), 0.0f);
    EXPECT_EQ(fast_tanh(1e-30f), 1e-30f);
    EXPECT_EQ(fast_tanh(100.0f), 1.0f);
    EXPECT_EQ(fast_tanh(-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE(std::isnan(fast_tanh(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
}  // namespace kilnmoth
