// Four racks in the lanes of one: each lane must behave as a rack of its own, to the bit, whatever the
// other lanes' settings, and a lane left out of a frame must not move.
#include "dsp_mixer/insert_rack_lanes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "dsp_mixer/track_insert_rack.h"
#include "support/float_bits.h"

namespace kilnmoth {
namespace {

TEST(InsertRackLanes, EachLaneIsARackOfItsOwnAndALaneLeftOutStandsStill) {
    // Every stage on with a hold of 3; crush and gate only; EQ with a hold of 32 and a gentle drive;
    // the defaults (compressor and make-up).
    const std::array<TrackFxParams, RACK_LANES> params = {{
        {0x20, 0xE0, 0x40, 0x80, 0xC0, 0x80, 0xC0, 0xC0, 0x40, 0xFF, 0x80, 0x10},
        {0x80, 0x80, 0x80, 0x60, 0x00, 0x10, 0xFF, 0xFF, 0xC0, 0x00, 0x30, 0x60},
        {0xFF, 0x00, 0xA0, 0x20, 0x30, 0xFF, 0x00, 0x80, 0x10, 0x80, 0x00, 0x00},
        DEFAULT_TRACK_FX_PARAMS,
    }};
    const float rate = 48000.0f;
    InsertRackLanes lanes(rate);
    std::array<TrackInsertRack, RACK_LANES> own{TrackInsertRack(rate), TrackInsertRack(rate),
                                                TrackInsertRack(rate), TrackInsertRack(rate)};
    for (int k = 0; k < RACK_LANES; ++k) {
        lanes.apply_params(k, params[static_cast<std::size_t>(k)]);
        own[static_cast<std::size_t>(k)].apply_params(params[static_cast<std::size_t>(k)]);
    }
    int mismatches = 0;
    for (int i = 0; i < 24000; ++i) {
        // Each lane runs on its own pattern of frames and hears a different signal.
        unsigned run = 0;
        StereoLanes in;
        for (int k = 0; k < RACK_LANES; ++k) {
            if ((i / (97 * (k + 1))) % 3 != 2) run |= 1u << k;
            const float t = static_cast<float>(i) / rate;
            in.left[k] = 1.3f * std::sin(6.2831853f * (110.0f + 70.0f * static_cast<float>(k)) * t) *
                         std::exp(-2.0f * std::fmod(t, 0.5f));
            in.right[k] = -0.8f * in.left[k] + 0.05f * static_cast<float>(k);
        }
        // Settings change in the middle of a hold on lane 0.
        if (i == 12001) {
            TrackFxParams p = params[0];
            p[4] = 0xFF;
            lanes.apply_params(0, p);
            own[0].apply_params(p);
        }
        const StereoLanes out = lanes.process_frame(in, run);
        for (int k = 0; k < RACK_LANES; ++k) {
            if (!(run & (1u << k))) continue;
            const StereoFrame want = own[static_cast<std::size_t>(k)].process_frame(in.left[k], in.right[k]);
            mismatches +=
                bits_of(out.left[k]) != bits_of(want.left) || bits_of(out.right[k]) != bits_of(want.right);
        }
        for (int k = 0; k < RACK_LANES; ++k) {
            ASSERT_EQ(bits_of(lanes.envelope(k)), bits_of(own[static_cast<std::size_t>(k)].envelope())) << i;
            ASSERT_EQ(bits_of(lanes.gate_gain(k)), bits_of(own[static_cast<std::size_t>(k)].gate_gain()))
                << i;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(InsertRackLanes, ResettingOneLaneLeavesTheOthers) {
    InsertRackLanes lanes(48000.0f);
    for (int k = 0; k < RACK_LANES; ++k)
        lanes.apply_params(k, {0x20, 0xE0, 0x40, 0x80, 0, 0xFF, 0xFF, 0, 0x40, 0xFF, 0x80, 0x10});
    for (int i = 0; i < 2000; ++i) lanes.process_frame({splat(0.5f), splat(-0.5f)}, 0xF);
    const float envelope = lanes.envelope(3);
    lanes.reset(1);
    EXPECT_EQ(lanes.envelope(1), 0.0f);
    EXPECT_EQ(lanes.gate_gain(1), 0.0f);
    EXPECT_EQ(lanes.envelope(3), envelope);
    // The reset lane starts again from silence, as a new rack does.
    TrackInsertRack fresh(48000.0f);
    fresh.apply_params({0x20, 0xE0, 0x40, 0x80, 0, 0xFF, 0xFF, 0, 0x40, 0xFF, 0x80, 0x10});
    const StereoLanes out = lanes.process_frame({splat(0.25f), splat(0.25f)}, 0xF);
    const StereoFrame want = fresh.process_frame(0.25f, 0.25f);
    EXPECT_EQ(bits_of(out.left[1]), bits_of(want.left));
    EXPECT_NE(bits_of(out.left[0]), bits_of(want.left));
}

}  // namespace
}  // namespace kilnmoth
