// Counts heap allocations on the test thread, so the per-frame processing can be shown
// to allocate nothing once the rack and the send processor exist.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp_mixer/global_fx_processor.h"
#include "dsp_mixer/track_insert_rack.h"
#include "support/counting_operator_new.h"

namespace kilnmoth {
namespace {

// Sixteen racks with every stage active feed the send processor, while parameters and tempo change
// the way engine commands would change them between frames.
TEST(RealtimeSafety, FramesParameterChangesAndTempoChangesNeverAllocate) {
    std::vector<TrackInsertRack> racks(NUM_TRACKS, TrackInsertRack(48000.0f));
    GlobalFxProcessor fx(48000.0f);
    TrackFxParams track_params = {0x20, 0xE0, 0x40, 0x90, 0x80, 0x60, 0x80, 0xC0, 0x20, 0xFF, 0x30, 0x10};
    GlobalFxParams global_params = {0xFF, 0xFF, 0xC0, 0x00, 0xFF, 0xC0, 0xFF, 0x80, 0xC0, 0xFF, 0x20, 0x80};
    for (TrackInsertRack& rack : racks) rack.apply_params(track_params);
    fx.apply_params(global_params);

    float loudest = 0.0f;
    const test::AllocationCounter counter;
    for (int frame = 0; frame < 20000; ++frame) {
        if (frame % 500 == 0) {
            track_params[3] = static_cast<uint8_t>(frame / 500 * 7);  // moves the mid band
            track_params[6] = static_cast<uint8_t>(frame / 500 * 13);
            global_params[3] = static_cast<uint8_t>(frame / 500 * 11);
            for (TrackInsertRack& rack : racks) rack.apply_params(track_params);
            fx.apply_params(global_params);
            fx.set_bpm(60.0f + static_cast<float>(frame / 500));
        }
        StereoFrame dry{};
        for (int t = 0; t < NUM_TRACKS; ++t) {
            const float x = 0.8f * std::sin(0.01f * static_cast<float>(frame * (t + 1)));
            const StereoFrame y = racks[t].process_frame(x, -x);
            dry.left += y.left;
            dry.right += y.right;
        }
        const StereoFrame out = fx.process_frame(dry, dry, dry, dry);
        loudest = std::max(loudest, std::fabs(out.left));
    }
    EXPECT_EQ(counter.count(), 0);
    EXPECT_GT(loudest, 0.1f);  // the chain really produced sound
}

}  // namespace
}  // namespace kilnmoth
