#include "dsp_mixer/global_fx_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kilnmoth {
namespace {

constexpr float RATE = 48000.0f;
constexpr StereoFrame SILENT{};

// Only the send under test returns; master volume unity, limiter and ceiling at their widest.
GlobalFxParams returns_only(int return_byte_index) {
    GlobalFxParams p = DEFAULT_GLOBAL_FX;
    p[2] = p[5] = p[8] = 0;
    p[return_byte_index] = 0xFF;
    p[9] = 224;
    p[10] = 0xFF;
    p[11] = 0xFF;
    return p;
}

TEST(DelayLength, FollowsTheBeatDivisionsAtTheStoredTempo) {
    struct Case {
        uint8_t time;
        int samples;
    };
    GlobalFxProcessor fx(RATE);
    ASSERT_EQ(fx.bpm(), 120.0f);
    for (const Case c : {Case{0, 6000}, Case{32, 12000}, Case{64, 18000}, Case{96, 24000}, Case{128, 36000},
                         Case{191, 48000}, Case{192, 39106}, Case{255, 48000}}) {
        GlobalFxParams p = DEFAULT_GLOBAL_FX;
        p[3] = c.time;
        fx.apply_params(p);
        EXPECT_EQ(fx.delay_length(), c.samples) << "time byte " << int(c.time);
    }
}

TEST(DelayLength, TempoIsClampedAndTheLengthStaysInsideTheLine) {
    GlobalFxProcessor fx(RATE);
    GlobalFxParams p = DEFAULT_GLOBAL_FX;
    p[3] = 191;  // half note
    fx.apply_params(p);
    fx.set_bpm(30.0f);
    EXPECT_EQ(fx.delay_length(), 95996);  // 192000 would overrun the line
    fx.set_bpm(12.0f);
    EXPECT_EQ(fx.bpm(), 30.0f);
    fx.set_bpm(900.0f);
    EXPECT_EQ(fx.bpm(), 300.0f);
    EXPECT_EQ(fx.delay_length(), 19200);
    fx.set_bpm(NAN);  // ignored: keeps 300
    EXPECT_EQ(fx.delay_length(), 19200);
    // Below 8000 Hz the processor runs at 8000: a sixteenth at 120 BPM is 1000 samples.
    GlobalFxProcessor slow(4000.0f);
    p[3] = 0;
    slow.apply_params(p);
    EXPECT_EQ(slow.delay_length(), 1000);
}

// An impulse on the left delay send comes back left after one delay, then right after two, scaled by
// the feedback through the low-pass.
TEST(PingPongDelay, EchoesAlternateSidesWithCappedFeedback) {
    GlobalFxProcessor fx(RATE);
    GlobalFxParams p = returns_only(5);
    p[3] = 0;     // 6000 samples at 120 BPM
    p[4] = 0xFF;  // feedback capped at 0.88
    fx.apply_params(p);
    const int length = fx.delay_length();
    std::vector<StereoFrame> out;
    for (int i = 0; i < 3 * length + 400; ++i) {
        out.push_back(fx.process_frame(SILENT, SILENT, i == 0 ? StereoFrame{0.01f, 0.0f} : SILENT, SILENT));
    }
    const auto first_nonzero = [&](auto side) {
        for (int i = 0; i < static_cast<int>(out.size()); ++i) {
            if (side(out[i]) != 0.0f) return i;
        }
        return -1;
    };
    EXPECT_EQ(first_nonzero([](StereoFrame f) { return f.left; }), length);
    EXPECT_EQ(first_nonzero([](StereoFrame f) { return f.right; }), 2 * length);
    // Small levels keep the ceiling linear: the low-pass has unity gain at DC, so the sum of the second
    // echo is the feedback times the first.
    double second = 0.0;
    for (int i = 2 * length; i < 2 * length + 400; ++i) second += out[i].right;
    EXPECT_NEAR(second / out[length].left, 0.88, 0.002);
    // The third echo is back on the left side.
    EXPECT_NE(out[3 * length + 1].left, 0.0f);
}

TEST(StereoChorusLine, ReadsAtLeastEightSamplesBehindTheWritePosition) {
    StereoChorus chorus;
    const float rate_hz = 4.3f;  // byte 255
    const float depth = 332.0f;  // byte 255
    const int spacing = 701;     // longer than the deepest delay, so impulses never overlap
    std::vector<StereoFrame> out;
    const int frames = 40 * 11163;  // about forty LFO cycles
    for (int i = 0; i < frames; ++i) {
        const float x = i % spacing == 0 ? 1.0f : 0.0f;
        out.push_back(chorus.process({x, x}, rate_hz, depth, RATE));
    }
    for (const bool left : {true, false}) {
        int shortest = 1 << 30;
        int longest = 0;
        for (int start = 0; start + spacing <= frames; start += spacing) {
            for (int lag = 0; lag < spacing; ++lag) {
                const float y = left ? out[start + lag].left : out[start + lag].right;
                if (y != 0.0f) {
                    shortest = std::min(shortest, lag);
                    longest = std::max(longest, lag);
                    break;
                }
            }
        }
        EXPECT_EQ(shortest, 8) << (left ? "left" : "right");
        EXPECT_NEAR(longest, 672, 1) << (left ? "left" : "right");
    }
}

TEST(StereoChorusLine, ReturnsTheBusDelayedByTheCentreWhenShallow) {
    StereoChorus chorus;
    std::vector<float> out;
    for (int i = 0; i < 1000; ++i)
        out.push_back(chorus.process({i == 0 ? 1.0f : 0.0f, 0.0f}, 0.1f, 0.0f, RATE).left);
    // Depth 0: a whole-sample delay of 340, read without interpolation smear.
    EXPECT_FLOAT_EQ(out[340], 1.0f);
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](float y) { return y != 0.0f; }), 1);
}

TEST(Reverb, CombLengthsAreFixedInSamplesAtEveryRate) {
    for (const float rate : {48000.0f, 22050.0f}) {
        GlobalFxProcessor fx(rate);
        fx.apply_params(returns_only(8));
        int first_left = -1;
        int first_right = -1;
        for (int i = 0; i < 3000; ++i) {
            const StereoFrame y =
                fx.process_frame(SILENT, SILENT, SILENT, i == 0 ? StereoFrame{0.1f, 0.0f} : SILENT);
            if (first_left < 0 && y.left != 0.0f) first_left = i;
            if (first_right < 0 && y.right != 0.0f) first_right = i;
        }
        EXPECT_EQ(first_left, 1687) << rate;
        EXPECT_EQ(first_right, 1709) << rate;  // fed by the 0.35 cross-feed
    }
}

std::vector<float> reverb_tail(uint8_t damping_byte) {
    GlobalFxProcessor fx(RATE);
    GlobalFxParams p = returns_only(8);
    p[7] = damping_byte;
    fx.apply_params(p);
    std::vector<float> out;
    for (int i = 0; i < 20000; ++i) {
        out.push_back(
            fx.process_frame(SILENT, SILENT, SILENT, i == 0 ? StereoFrame{0.2f, 0.2f} : SILENT).left);
    }
    return out;
}

// Share of the tail's energy in its sample-to-sample differences: lower means darker.
double brightness(const std::vector<float>& tail) {
    double energy = 0.0;
    double difference = 0.0;
    for (std::size_t i = 5000; i < tail.size(); ++i) {
        energy += static_cast<double>(tail[i]) * tail[i];
        difference += std::pow(static_cast<double>(tail[i]) - tail[i - 1], 2.0);
    }
    return difference / energy;
}

TEST(Reverb, DampingIsLimitedToFivePercentAndEightyFivePercent) {
    const std::vector<float> byte0 = reverb_tail(0);
    EXPECT_EQ(byte0, reverb_tail(12));  // 12/255 is below 0.05 too
    EXPECT_NE(byte0, reverb_tail(14));
    const std::vector<float> byte255 = reverb_tail(255);
    EXPECT_EQ(byte255, reverb_tail(217));  // 217/255 is just above 0.85
    EXPECT_NE(byte255, reverb_tail(216));
    EXPECT_LT(brightness(byte255), 0.5 * brightness(byte0));
}

TEST(MasterBus, UnitySignalReachesTheCeilingCurveAtHeadroomLevel) {
    GlobalFxProcessor fx(RATE);  // defaults: master byte 224, ceiling 0.99
    StereoFrame y{};
    for (int i = 0; i < 2000; ++i) y = fx.process_frame({0.5f, -0.25f}, SILENT, SILENT, SILENT);
    EXPECT_NEAR(y.left, 0.99f * std::tanh(0.34f * 0.5f / 0.99f), 1e-6f);
    EXPECT_NEAR(y.right, 0.99f * std::tanh(0.34f * -0.25f / 0.99f), 1e-6f);
    EXPECT_LT(fx.limiter_envelope(), fx.settings().limiter_threshold);
}

TEST(MasterBus, VolumeByte255IsAboveUnity) {
    GlobalFxParams p = DEFAULT_GLOBAL_FX;
    p[9] = 0xFF;
    GlobalFxProcessor fx(RATE);
    fx.apply_params(p);
    StereoFrame y{};
    for (int i = 0; i < 100; ++i) y = fx.process_frame({0.1f, 0.1f}, SILENT, SILENT, SILENT);
    EXPECT_NEAR(0.99f * std::atanh(y.left / 0.99f) / (0.34f * 0.1f), 255.0f / 224.0f, 1e-4f);
}

TEST(MasterBus, SustainedFullScaleNeverExceedsTheCeiling) {
    for (const uint8_t ceiling_byte : {uint8_t{0x00}, uint8_t{0x80}, uint8_t{0xFF}}) {
        GlobalFxParams p = DEFAULT_GLOBAL_FX;
        p[9] = 0xFF;
        p[10] = 0xFF;
        p[11] = ceiling_byte;
        GlobalFxProcessor fx(RATE);
        fx.apply_params(p);
        const float ceiling = std::clamp(0.2f + 0.79f * ceiling_byte / 255.0f, 0.2f, 0.99f);
        float loudest = 0.0f;
        for (int i = 0; i < 48000; ++i) {
            // Sixteen full-scale tracks on every bus, a square wave at 375 Hz.
            const float s = (i / 64) % 2 == 0 ? 16.0f : -16.0f;
            const StereoFrame y = fx.process_frame({s, s}, {s, -s}, {s, s}, {s, s});
            loudest = std::max({loudest, std::fabs(y.left), std::fabs(y.right)});
        }
        EXPECT_LE(loudest, ceiling) << "ceiling byte " << int(ceiling_byte);
        EXPECT_GT(loudest, 0.9f * ceiling);
    }
}

TEST(MasterBus, LimiterPullsALoudSignalTowardsTheCeiling) {
    GlobalFxParams p = DEFAULT_GLOBAL_FX;
    p[10] = 0x00;  // threshold 0.15
    p[11] = 0x80;  // ceiling about 0.6
    GlobalFxProcessor fx(RATE);
    fx.apply_params(p);
    StereoFrame y{};
    for (int i = 0; i < 4000; ++i) y = fx.process_frame({2.0f, 2.0f}, SILENT, SILENT, SILENT);
    // m = 0.68; the envelope settles there and the gain maps it to 0.15 + (0.53/0.68) * (c - 0.15).
    const float c = 0.2f + 0.79f * 128.0f / 255.0f;
    const float limited = 0.15f + (0.68f - 0.15f) / 0.68f * (c - 0.15f);
    EXPECT_NEAR(fx.limiter_envelope(), 0.68f, 1e-4f);
    EXPECT_NEAR(y.left, c * std::tanh(limited / c), 1e-4f);
}

}  // namespace
}  // namespace kilnmoth
