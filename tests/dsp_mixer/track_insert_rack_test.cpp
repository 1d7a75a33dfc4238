#include "dsp_mixer/track_insert_rack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace kilnmoth {
namespace {

constexpr float RATE = 48000.0f;

// Every stage off: flat EQ, no character stage, ratio 1 (no compression, no make-up), gate off.
TrackFxParams neutral_params() {
    TrackFxParams p = DEFAULT_TRACK_FX_PARAMS;
    p[9] = 0;
    return p;
}

TrackInsertRack rack_with(const TrackFxParams& p) {
    TrackInsertRack rack(RATE);
    rack.apply_params(p);
    return rack;
}

// Steady-state RMS gain of the left side for a sine at `hz`.
float sine_gain(TrackInsertRack& rack, float hz) {
    const int settle = static_cast<int>(RATE) / 2;
    const int measure = static_cast<int>(RATE);
    double in_sq = 0.0;
    double out_sq = 0.0;
    for (int i = 0; i < settle + measure; ++i) {
        const float x = 0.2f * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / RATE);
        const StereoFrame y = rack.process_frame(x, x);
        if (i >= settle) {
            in_sq += static_cast<double>(x) * x;
            out_sq += static_cast<double>(y.left) * y.left;
        }
    }
    return static_cast<float>(std::sqrt(out_sq / in_sq));
}

TEST(TrackInsertEq, FlatBytesPassTheSignalBitForBit) {
    TrackInsertRack rack = rack_with(neutral_params());
    for (int i = 0; i < 2000; ++i) {
        const float l = std::sin(0.013f * static_cast<float>(i)) * 0.9f;
        const float r = std::cos(0.071f * static_cast<float>(i)) * 0.3f;
        const StereoFrame y = rack.process_frame(l, r);
        ASSERT_EQ(y.left, l);
        ASSERT_EQ(y.right, r);
    }
}

TEST(TrackInsertEq, BandsCutToFifteenPercentAndBoostToFourTimes) {
    struct Case {
        int byte_index;
        uint8_t value;
        float hz;
        float gain;
        float tolerance;
    };
    const Case cases[] = {
        {0, 0x00, 50.0f, 0.15f, 0.03f},     // low shelf cut on a 50 Hz tone
        {0, 0xFF, 50.0f, 4.0f, 0.05f},      // low shelf boost
        {0, 0x00, 5000.0f, 1.0f, 0.02f},    // far above the low shelf nothing moves
        {2, 0x00, 15000.0f, 0.15f, 0.03f},  // high shelf cut
        {2, 0xFF, 15000.0f, 4.0f, 0.08f},   // high shelf boost
        {2, 0xFF, 50.0f, 1.0f, 0.02f},
        {1, 0x00, 220.0f, 0.15f, 0.02f},  // mid band at its centre (byte 3 = 0: 220 Hz)
        {1, 0xFF, 220.0f, 4.0f, 0.05f},
        {1, 0xFF, 15000.0f, 1.0f, 0.03f},
    };
    for (const Case& c : cases) {
        TrackFxParams p = neutral_params();
        p[3] = 0;
        p[c.byte_index] = c.value;
        TrackInsertRack rack = rack_with(p);
        EXPECT_NEAR(sine_gain(rack, c.hz), c.gain, c.tolerance)
            << "byte " << c.byte_index << " = " << int(c.value) << " at " << c.hz << " Hz";
    }
}

TEST(TrackInsertEq, MidFrequencyByteMovesTheBandCentre) {
    TrackFxParams p = neutral_params();
    p[1] = 0xFF;
    p[3] = 0xFF;  // 4840 Hz
    TrackInsertRack high_mid = rack_with(p);
    EXPECT_NEAR(sine_gain(high_mid, 4840.0f), 4.0f, 0.05f);
    TrackInsertRack again = rack_with(p);
    EXPECT_LT(sine_gain(again, 220.0f), 1.3f);
}

// Crush only (mix 1): distinct output values of a slow ramp are spaced 1/levels apart.
TEST(TrackInsertCharacter, BitCrushQuantisesToTheByteLevels) {
    struct Case {
        uint8_t crush;
        float levels;
    };
    for (const Case c : {Case{0x00, 4.0f}, Case{0x7C, 128.0f}, Case{0xF7, 3983.0f}}) {
        TrackFxParams p = neutral_params();
        p[5] = c.crush;
        p[7] = 0xFF;
        TrackInsertRack rack = rack_with(p);
        std::set<float> values;
        const int steps = 200000;
        for (int i = 0; i < steps; ++i) {
            const float x = -0.5f + static_cast<float>(i) / steps;  // -0.5 .. 0.5
            values.insert(rack.process_frame(x, x).left);
        }
        float smallest_step = 1.0f;
        for (auto it = std::next(values.begin()); it != values.end(); ++it) {
            smallest_step = std::min(smallest_step, *it - *std::prev(it));
        }
        EXPECT_NEAR(1.0f / smallest_step, c.levels, c.levels * 0.002f) << "crush byte " << int(c.crush);
    }
}

TEST(TrackInsertCharacter, CrushBytesFromF8AreOff) {
    for (const uint8_t crush : {uint8_t{0xF8}, uint8_t{0xFF}}) {
        TrackFxParams p = neutral_params();
        p[5] = crush;
        p[7] = 0xFF;
        TrackInsertRack rack = rack_with(p);
        for (int i = 0; i < 500; ++i) {
            const float x = 0.001f * static_cast<float>(i) - 0.25f;
            ASSERT_EQ(rack.process_frame(x, -x).left, x);
        }
    }
}

// Decimation only: a ramp comes out as runs of equal frames, each run the hold factor long.
TEST(TrackInsertCharacter, DecimationHoldsEachFrameForTheHoldFactor) {
    struct Case {
        uint8_t decimate;
        int hold;
    };
    for (const Case c :
         {Case{0x00, 32}, Case{0x40, 18}, Case{0xC8, 2}, Case{0xF7, 1}, Case{0xF8, 1}, Case{0xFF, 1}}) {
        TrackFxParams p = neutral_params();
        p[6] = c.decimate;
        p[7] = 0xFF;
        TrackInsertRack rack = rack_with(p);
        std::vector<int> runs;
        float previous = NAN;
        for (int i = 0; i < 32 * 20; ++i) {
            const float y = rack.process_frame(0.001f * static_cast<float>(i), 0.0f).left;
            if (y == previous) {
                ++runs.back();
            } else {
                runs.push_back(1);
            }
            previous = y;
        }
        runs.pop_back();  // the last run may be cut short
        ASSERT_FALSE(runs.empty());
        for (const int run : runs) EXPECT_EQ(run, c.hold) << "decimate byte " << int(c.decimate);
    }
}

// A held frame is crushed and driven by the settings of the moment: new drive or crush bytes in the
// middle of a hold reshape the held value at once, as a rack with those bytes from the start does.
TEST(TrackInsertCharacter, NewDriveOrCrushInTheMiddleOfAHoldApplyAtOnce) {
    TrackFxParams before = neutral_params();
    before[4] = 0x20;  // light drive
    before[6] = 0x00;  // hold 32
    before[7] = 0xFF;
    for (const int changed : {4, 5}) {
        TrackFxParams after = before;
        after[static_cast<std::size_t>(changed)] = changed == 4 ? 0xFF : 0x30;
        TrackInsertRack changing = rack_with(before);
        TrackInsertRack reference = rack_with(after);
        for (int i = 0; i < 32 * 3; ++i) {
            if (i == 32 + 5) changing.apply_params(after);
            const float x = 0.6f * std::sin(0.05f * static_cast<float>(i));
            const StereoFrame a = changing.process_frame(x, 0.5f * x);
            const StereoFrame b = reference.process_frame(x, 0.5f * x);
            if (i < 32 + 5) continue;
            ASSERT_EQ(a.left, b.left) << "byte " << changed << ", frame " << i;
            ASSERT_EQ(a.right, b.right) << "byte " << changed << ", frame " << i;
        }
    }
}

TEST(TrackInsertCharacter, MixZeroDisablesTheWholeStage) {
    TrackFxParams p = neutral_params();
    p[4] = 0xFF;  // full drive
    p[5] = 0x00;  // 2-bit crush
    p[6] = 0x00;  // hold 32
    p[7] = 0x00;
    TrackInsertRack rack = rack_with(p);
    for (int i = 0; i < 1000; ++i) {
        const float x = 0.7f * std::sin(0.01f * static_cast<float>(i));
        const StereoFrame y = rack.process_frame(x, -x);
        ASSERT_EQ(y.left, x);
        ASSERT_EQ(y.right, -x);
    }
}

TEST(TrackInsertCharacter, FullDriveOnFullScaleInputFollowsTheMirroredBiasCurve) {
    TrackFxParams p = neutral_params();
    p[4] = 0xFF;
    p[7] = 0xFF;
    TrackInsertRack rack = rack_with(p);
    const StereoFrame y = rack.process_frame(1.0f, 1.0f);
    EXPECT_NEAR(y.left, (std::tanh(11.08) - std::tanh(0.08)) / 2.4, 1e-6);
    EXPECT_NEAR(y.right, (std::tanh(10.92) + std::tanh(0.08)) / 2.4, 1e-6);
    // Silence stays silence on both sides despite the bias.
    const StereoFrame quiet = rack.process_frame(0.0f, 0.0f);
    EXPECT_NEAR(quiet.left, 0.0f, 1e-7);
    EXPECT_NEAR(quiet.right, 0.0f, 1e-7);
}

TEST(TrackInsertDynamics, GateClosesWithA125SampleTimeConstant) {
    TrackFxParams p = neutral_params();
    p[10] = 0x00;  // 20 ms release so the envelope drops below the floor quickly
    p[11] = 0xFF;  // floor 0.18
    TrackInsertRack rack = rack_with(p);
    for (int i = 0; i < 4000; ++i) rack.process_frame(0.8f, 0.8f);  // opens the gate fully
    ASSERT_GT(rack.gate_gain(), 0.999f);

    // A quiet steady signal: the envelope decays below the floor, then the gate fades it out.
    const float quiet = 0.01f;
    std::vector<float> out;
    for (int i = 0; i < 20000; ++i) out.push_back(rack.process_frame(quiet, quiet).left);
    const auto half = std::find_if(out.begin(), out.end(), [&](float y) { return y < 0.5f * quiet; });
    const auto half_over_e =
        std::find_if(out.begin(), out.end(), [&](float y) { return y < 0.5f * quiet / std::exp(1.0f); });
    ASSERT_NE(half_over_e, out.end());
    EXPECT_NEAR(std::distance(half, half_over_e), 125, 1);
    EXPECT_LT(out.back(), 1e-6f);
}

TEST(TrackInsertDynamics, GateStartsClosedAndOpensAboveTheFloor) {
    TrackFxParams p = neutral_params();
    p[11] = 0xFF;
    TrackInsertRack rack = rack_with(p);
    EXPECT_EQ(rack.gate_gain(), 0.0f);
    EXPECT_EQ(rack.process_frame(0.5f, 0.5f).left, 0.0f);  // the envelope has not reached the floor yet
    float y = 0.0f;
    for (int i = 0; i < 3000; ++i) y = rack.process_frame(0.5f, 0.5f).left;
    EXPECT_NEAR(y, 0.5f, 1e-3f);
}

TEST(TrackInsertDynamics, CompressorGainAtAKnownEnvelope) {
    TrackFxParams p = neutral_params();
    p[8] = 0x00;  // threshold 0.03
    p[9] = 0xFF;  // ratio 12
    TrackInsertRack rack = rack_with(p);
    StereoFrame y{};
    for (int i = 0; i < 4000; ++i) y = rack.process_frame(0.3f, -0.3f);
    ASSERT_NEAR(rack.envelope(), 0.3f, 1e-5f);
    const double expected_gain = std::pow(10.0, -11.0 / 12.0) * (1.0 + 0.65 * 11.0 / 12.0);
    EXPECT_NEAR(expected_gain, 0.121 * 1.596, 1e-3);
    EXPECT_NEAR(y.left / 0.3f, expected_gain, 1e-4);
    EXPECT_NEAR(y.right / -0.3f, expected_gain, 1e-4);
}

TEST(TrackInsertDynamics, MakeUpAppliesBelowThresholdUnlessNearSilent) {
    TrackFxParams p = neutral_params();
    p[8] = 0x80;  // threshold about 0.27
    p[9] = 0xFF;
    TrackInsertRack rack = rack_with(p);
    const float makeup = 1.0f + 0.65f * (1.0f - 128.0f / 255.0f) * (11.0f / 12.0f);
    StereoFrame y{};
    for (int i = 0; i < 4000; ++i) y = rack.process_frame(0.1f, 0.1f);
    EXPECT_NEAR(y.left, 0.1f * makeup, 1e-5f);
    EXPECT_EQ(rack.process_frame(0.00005f, 0.00005f).left, 0.00005f);
}

TEST(TrackInsertRack, ApplyParamsKeepsEnvelopeGateAndFilterState) {
    TrackFxParams p = neutral_params();
    p[0] = 0xFF;
    p[11] = 0x40;
    TrackInsertRack changed = rack_with(p);
    TrackInsertRack steady = rack_with(p);
    for (int i = 0; i < 3000; ++i) {
        const float x = 0.6f * std::sin(0.02f * static_cast<float>(i));
        changed.process_frame(x, x);
        steady.process_frame(x, x);
    }
    const float envelope = changed.envelope();
    const float gate = changed.gate_gain();
    TrackFxParams other = p;
    other[3] = 0x10;  // a new mid frequency; the low shelf is unchanged
    changed.apply_params(other);
    EXPECT_EQ(changed.envelope(), envelope);
    EXPECT_EQ(changed.gate_gain(), gate);
    // The low-shelf filter carries on where it was: the next frames match a rack that never changed.
    for (int i = 3000; i < 3100; ++i) {
        const float x = 0.6f * std::sin(0.02f * static_cast<float>(i));
        ASSERT_EQ(changed.process_frame(x, x).left, steady.process_frame(x, x).left);
    }
}

TEST(TrackInsertRack, LowSampleRatesRunAsEightKilohertz) {
    TrackFxParams p = neutral_params();
    p[10] = 0xFF;  // 0.5 s release
    for (const float rate : {1000.0f, 0.0f, NAN}) {
        TrackInsertRack rack(rate);
        rack.apply_params(p);
        EXPECT_FLOAT_EQ(rack.settings().release_factor, std::exp(-(1.0f / 8000.0f) / 0.5f));
        p[0] = 0xFF;
        rack.apply_params(p);
        const StereoFrame y = rack.process_frame(0.5f, 0.5f);
        EXPECT_TRUE(std::isfinite(y.left));
    }
}

}  // namespace
}  // namespace kilnmoth
