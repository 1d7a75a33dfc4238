// The band-limited pieces: step correction, mip-level choice and the shared wavetables.
#include <gtest/gtest.h>

#include "synth/band_limited.h"
#include "synth_test_util.h"

namespace kilnmoth {
namespace {

TEST(BandLimited, StepCorrectionOnlyTouchesTheSamplesAroundTheEdge) {
    const float inc = 0.01f;
    EXPECT_FLOAT_EQ(poly_blep(0.0f, inc), -1.0f);    // on the edge: half the jump
    EXPECT_NEAR(poly_blep(0.9999f, inc), 1.0f, 0.03f);
    EXPECT_EQ(poly_blep(0.5f, inc), 0.0f);
    EXPECT_EQ(poly_blep(0.0101f, inc), 0.0f);
    EXPECT_EQ(poly_blep(0.9899f, inc), 0.0f);
    // The corrected saw meets zero at the wrap from both sides instead of jumping from +1 to -1.
    EXPECT_NEAR(blep_saw(0.0f, inc), 0.0f, 1e-6);
    EXPECT_NEAR(blep_saw(0.99999f, inc), 0.0f, 0.01f);
    EXPECT_NEAR(blep_pulse(0.3f, inc, 0.3f), 0.0f, 1e-6);  // falling edge at the width
}

TEST(BandLimited, LevelKeepsEveryPartialBelowNyquist) {
    for (float hz = 20.0f; hz < 24000.0f; hz *= 1.013f) {
        const float inc = hz / 48000.0f;
        const int level = BandLimitedWavetables::level_for(inc);
        ASSERT_GE(level, 0);
        ASSERT_LT(level, BandLimitedWavetables::NUM_LEVELS);
        const int partials = BandLimitedWavetables::MAX_PARTIALS >> level;
        if (partials > 1) {
            ASSERT_LE(partials * hz, 24000.0f) << hz;
            // ...and no lower level (more partials) would also have fitted.
            if (level > 0) {
                ASSERT_GT(2 * partials * hz, 24000.0f) << hz;
            }
        }
    }
}

TEST(BandLimited, TablesAreSharedNormalisedAndAliasFree) {
    const auto tables = BandLimitedWavetables::shared();
    EXPECT_EQ(tables.get(), BandLimitedWavetables::shared().get());
    for (int t = 0; t < BandLimitedWavetables::NUM_TABLES; ++t) {
        float peak = 0.0f;
        for (int i = 0; i < 4096; ++i) peak = std::max(peak, std::fabs(tables->read(static_cast<Wavetable>(t), 0, i / 4096.0f)));
        EXPECT_NEAR(peak, 1.0f, 0.01f) << t;
    }
    // A 4186 Hz triangle: partial 3 (12558 Hz) present, partial 7 (29302 Hz, would alias to 18698 Hz) absent.
    const double sr = 48000.0, hz = 4186.0;
    std::vector<float> x;
    WavetableOscillator osc;
    for (int i = 0; i < 48000; ++i) x.push_back(osc.next(*tables, Wavetable::Triangle, static_cast<float>(hz), 1.0f / 48000.0f));
    const double fundamental = test::tone_amplitude(x, hz, sr);
    EXPECT_NEAR(test::tone_amplitude(x, 3 * hz, sr) / fundamental, 1.0 / 9.0, 0.02);
    EXPECT_LT(test::tone_amplitude(x, sr - 7 * hz, sr) / fundamental, 0.005);
}

}  // namespace
}  // namespace kilnmoth
