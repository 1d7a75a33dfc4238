// After a sound, a long silent render leaves no subnormal in the output, the stems or the meters.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/denormals.h"
#include "engine_harness.h"

namespace kilnmoth {
namespace {

bool subnormal(float x) {
    return std::fpclassify(x) == FP_SUBNORMAL;
}

TEST(EngineDenormals, ALongSilenceAfterASoundHasNoSubnormals) {
    ASSERT_FALSE(flush_denormals_enabled_on_this_thread());  // the guards alone
    test::EngineHarness h;
    h.engine->set_idle_fast_path(false);  // every effect keeps running through the silence
    InstrumentSlot wet = test::dry_triangle();
    wet.send_chorus = wet.send_delay = wet.send_reverb = 0xFF;
    h.send(cmd::SetInstrument{0, wet});
    h.open_strip(0);
    h.send(cmd::NoteOn{0, 0, 69, 100});
    h.frames(4800);
    h.send(cmd::NoteOff{0});
    long subnormal_frames = 0;
    for (int i = 0; i < 48000 * 6; ++i) {
        const EngineFrame f = h.frame();
        bool any =
            subnormal(f.master.left) || subnormal(f.master.right) || subnormal(h.engine->track_peak(0));
        for (const StereoFrame& s : f.stems) any = any || subnormal(s.left) || subnormal(s.right);
        for (const float peak : h.engine->bus_peaks()) any = any || subnormal(peak);
        subnormal_frames += any;
    }
    EXPECT_EQ(subnormal_frames, 0);
    EXPECT_EQ(h.engine->track_peak(0), 0.0f);  // the meter fell to exact zero
}

}  // namespace
}  // namespace kilnmoth
