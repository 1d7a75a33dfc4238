// AppCore over a real AudioBridge and engine whose output device the test pumps, so each step of a
// pass (flush, engine frame, telemetry back) happens at a known point.
#include <gtest/gtest.h>

#include <memory>

#include "fakes/fake_environment.h"
#include "main/app_core.h"
#include "support/fake_audio_host.h"

namespace kilnmoth {
namespace {

constexpr int ONE_TELEMETRY_PERIOD = 48000 / 60;  // more frames than the engine needs for a message

struct EngineRig {
    FakeClock clock;
    std::shared_ptr<testing::FakeDevice> device = std::make_shared<testing::FakeDevice>();
    std::unique_ptr<AppCore> core;

    EngineRig() {
        auto bridge = std::make_unique<AudioBridge>(std::make_unique<testing::FakeAudioHost>(device));
        core = std::make_unique<AppCore>(TrackerModel{}, InputSystem(nullptr), std::move(bridge), clock);
        core->model().splash_visible = false;
    }
    void render() { device->pump(ONE_TELEMETRY_PERIOD); }
};

TEST(AppCoreEngine, AudioStatusIsTheBridgeText) {
    EngineRig rig;
    EXPECT_EQ(rig.core->audio_status(), "FAKE 48kHz/256f");
}

// A stopped, silent engine keeps reporting; none of it is worth a redraw.
TEST(AppCoreEngine, SilentTelemetryCausesNoRedraw) {
    EngineRig rig;
    rig.core->flush_audio_commands();
    for (int i = 0; i < 5; ++i) {
        rig.render();
        EXPECT_FALSE(rig.core->about_to_wait()) << "pass " << i;
    }
}

TEST(AppCoreEngine, QueuedCommandsReachTheEngineAndPlaybackRedraws) {
    EngineRig rig;
    TrackerModel& model = rig.core->model();
    model.pending_commands.push_back(cmd::Transport{0, true});
    EXPECT_FALSE(rig.core->about_to_wait());  // flushed; the engine has not run yet
    EXPECT_TRUE(model.pending_commands.empty());
    rig.render();
    EXPECT_TRUE(rig.core->about_to_wait());
    EXPECT_TRUE(model.telemetry.playing);
    rig.render();
    EXPECT_TRUE(rig.core->about_to_wait());  // playing: the play position moves
}

}  // namespace
}  // namespace kilnmoth
