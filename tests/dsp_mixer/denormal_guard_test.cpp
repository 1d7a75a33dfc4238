// Without the processor's flush-to-zero flags (unit tests run without them), every feedback path
// still decays to exact zero instead of sinking into subnormals.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/denormals.h"
#include "dsp_mixer/global_fx_processor.h"
#include "dsp_mixer/track_insert_rack.h"

namespace kilnmoth {
namespace {

bool subnormal(float x) {
    return std::fpclassify(x) == FP_SUBNORMAL;
}

// A faint impulse (far below hearing, so its decay reaches the subnormal range quickly), then silence.
constexpr float FAINT = 1e-30f;

TEST(DenormalGuards, SendEffectsAndLimiterDecayToZero) {
    ASSERT_FALSE(flush_denormals_enabled_on_this_thread());
    GlobalFxProcessor fx(48000.0f);
    // The longest tails: delay feedback 0.88 on a sixteenth at 300 BPM, the largest room, least damping.
    fx.apply_params({0x80, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xE0, 0xD0, 0xFF});
    fx.set_bpm(300.0f);
    const StereoFrame faint{FAINT, -FAINT};
    fx.process_frame(faint, faint, faint, faint);
    long subnormal_frames = 0;
    for (int i = 0; i < 48000 * 15; ++i) {
        const StereoFrame out = fx.process_frame({}, {}, {}, {});
        subnormal_frames += subnormal(out.left) || subnormal(out.right) || subnormal(fx.limiter_envelope());
    }
    EXPECT_EQ(subnormal_frames, 0);
    EXPECT_EQ(fx.limiter_envelope(), 0.0f);
}

TEST(DenormalGuards, InsertRackFiltersEnvelopeAndGateDecayToZero) {
    ASSERT_FALSE(flush_denormals_enabled_on_this_thread());
    TrackInsertRack rack(48000.0f);
    // Every EQ band on, the lowest gate floor, the fastest release.
    rack.apply_params({0x00, 0xFF, 0xFF, 0x80, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x01});
    for (int i = 0; i < 2000; ++i) rack.process_frame(1e-3f, -1e-3f);  // opens the gate
    ASSERT_GT(rack.gate_gain(), 0.9f);
    long subnormal_frames = 0;
    for (int i = 0; i < 48000 * 5; ++i) {
        const StereoFrame out = rack.process_frame(0.0f, 0.0f);
        subnormal_frames += subnormal(out.left) || subnormal(out.right) || subnormal(rack.envelope()) ||
                            subnormal(rack.gate_gain());
    }
    EXPECT_EQ(subnormal_frames, 0);
    EXPECT_EQ(rack.envelope(), 0.0f);
    EXPECT_EQ(rack.gate_gain(), 0.0f);
}

}  // namespace
}  // namespace kilnmoth
