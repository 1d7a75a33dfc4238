// The rack in vector lanes against the plain scalar rack, effect by effect: the same input must give
// the same output within 2e-5 (a tenth of a 16-bit step). The lanes' own exponential, logarithm and tanh
// stand in for the library's, within a few units in the last place; every other stage is the same
// arithmetic, so anything larger is a fault in the lanes (a stage skipped, a lane's settings or state
// mixed up with another's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dsp_mixer/insert_rack_lanes.h"
#include "dsp_mixer/scalar_insert_rack.h"

namespace kilnmoth {
namespace {

constexpr float TOLERANCE = 2e-5f;

TEST(InsertRackOracle, EachEffectMatchesThePlainRack) {
    struct Case {
        const char* effect;
        TrackFxParams params;
    };
    //            EQ lo mid   hi  freq drive crush dec  mix  thr  ratio rel  gate
    const Case cases[] = {
        {"defaults (compressor, make-up)", DEFAULT_TRACK_FX_PARAMS},
        {"EQ low shelf cut", {0x00, 0x80, 0x80, 0x60, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x30, 0x00}},
        {"EQ mid boost", {0x80, 0xFF, 0x80, 0xC0, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x30, 0x00}},
        {"EQ high shelf boost", {0x80, 0x80, 0xF0, 0x60, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x30, 0x00}},
        {"drive", {0x80, 0x80, 0x80, 0x60, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x30, 0x00}},
        {"bit crush", {0x80, 0x80, 0x80, 0x60, 0x00, 0x20, 0xFF, 0xFF, 0xFF, 0x00, 0x30, 0x00}},
        {"decimation", {0x80, 0x80, 0x80, 0x60, 0x00, 0xFF, 0x40, 0xC0, 0xFF, 0x00, 0x30, 0x00}},
        {"compressor", {0x80, 0x80, 0x80, 0x60, 0x00, 0xFF, 0xFF, 0x00, 0x30, 0xE0, 0x08, 0x00}},
        {"gate", {0x80, 0x80, 0x80, 0x60, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x30, 0x60}},
        {"every stage", {0x20, 0xE0, 0x40, 0x80, 0xC0, 0x80, 0xC0, 0xC0, 0x40, 0xFF, 0x80, 0x10}},
    };
    const float rate = 48000.0f;
    for (const Case& c : cases) {
        InsertRackLanes lanes(rate);
        std::array<testing::ScalarInsertRack, RACK_LANES> plain{
            testing::ScalarInsertRack(rate), testing::ScalarInsertRack(rate), testing::ScalarInsertRack(rate),
            testing::ScalarInsertRack(rate)};
        for (int k = 0; k < RACK_LANES; ++k) {
            lanes.apply_params(k, c.params);
            plain[static_cast<std::size_t>(k)].apply_params(c.params);
        }
        float worst = 0.0f;
        float loudest = 0.0f;
        for (int i = 0; i < 24000; ++i) {
            // Each lane hears its own tone, level and decay: loud bursts, then quiet tails the gate and
            // compressor let go of.
            StereoLanes in;
            const float t = static_cast<float>(i) / rate;
            for (int k = 0; k < RACK_LANES; ++k) {
                const float level = 1.4f / static_cast<float>(k + 1);
                in.left[k] = level * std::sin(6.2831853f * (90.0f + 160.0f * static_cast<float>(k)) * t) *
                             std::exp(-6.0f * std::fmod(t, 0.25f));
                in.right[k] = -0.7f * in.left[k] + 0.02f * static_cast<float>(k);
            }
            const StereoLanes out = lanes.process_frame(in, 0xFu);
            for (int k = 0; k < RACK_LANES; ++k) {
                const StereoFrame want =
                    plain[static_cast<std::size_t>(k)].process_frame(in.left[k], in.right[k]);
                worst = std::max(
                    {worst, std::fabs(out.left[k] - want.left), std::fabs(out.right[k] - want.right)});
                loudest = std::max({loudest, std::fabs(want.left), std::fabs(want.right)});
            }
        }
        EXPECT_LE(worst, TOLERANCE) << c.effect;
        EXPECT_GT(loudest, 0.05f) << c.effect << ": the rack must let sound through to be compared";
    }
}

}  // namespace
}  // namespace kilnmoth
