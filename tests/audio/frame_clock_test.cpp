// Engine frames on the monotonic clock, from device callback times: steady, drifting, jittery,
// stopped and restarted devices.
#include "audio/frame_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace kilnmoth {
namespace {

constexpr double T0 = 1000.0;  // seconds on the monotonic clock when the device starts

MonotonicTime at(double seconds) {
    return MonotonicTime(
        std::chrono::duration_cast<MonotonicTime::duration>(std::chrono::duration<double>(seconds)));
}
double seconds(MonotonicTime t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

struct SteadyCase {
    double rate;
    uint64_t buffer;
    double device_speed;  // the device's crystal against the monotonic clock
};

class FrameClockSteady : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(FrameClockSteady, MapsFramesOntoTheDevicesOwnTimeline) {
    const SteadyCase c = GetParam();
    const double frame_s = 1.0 / (c.rate * c.device_speed);
    FrameClock clock(c.rate);
    EXPECT_FALSE(clock.locked());
    double worst_us = 0.0;
    for (uint64_t frame = 0; frame < static_cast<uint64_t>(c.rate * 8); frame += c.buffer) {
        clock.observe(frame, at(T0 + static_cast<double>(frame) * frame_s));
        if (frame < static_cast<uint64_t>(c.rate * 4)) continue;  // settled after a few seconds
        // Inside the buffer just called for and two buffers ahead (not yet observed).
        for (uint64_t f : {frame + c.buffer / 2, frame + 2 * c.buffer}) {
            const double error = seconds(clock.time_of(f)) - (T0 + static_cast<double>(f) * frame_s);
            worst_us = std::max(worst_us, std::fabs(error) * 1e6);
        }
    }
    EXPECT_TRUE(clock.locked());
    EXPECT_LT(worst_us, 20.0);
    EXPECT_NEAR(clock.frame_period_ns(), frame_s * 1e9, frame_s * 1e9 * 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Devices, FrameClockSteady,
                         ::testing::Values(SteadyCase{48000, 256, 1.0}, SteadyCase{44100, 512, 1.0},
                                           SteadyCase{48000, 64, 1.0002}, SteadyCase{48000, 1024, 0.9997}));

TEST(FrameClock, JitteryCallbacksBarelyMoveTheMapping) {
    // A loaded machine: every callback 0..3 ms late, every 97th one 15 ms late, and the first two in a
    // burst while the device fills its buffer.
    std::mt19937 random(24);
    std::uniform_real_distribution<double> lateness(0.0, 0.003);
    constexpr uint64_t BUFFER = 256;
    constexpr double FRAME_S = 1.0 / 48000.0;
    FrameClock clock(48000);
    double low = 1e9, high = -1e9, raw_low = 1e9, raw_high = -1e9;
    for (uint64_t k = 0; k < 48000 * 12 / BUFFER; ++k) {
        const double ideal = T0 + static_cast<double>(k * BUFFER) * FRAME_S;
        double called = ideal + lateness(random) + (k % 97 == 96 ? 0.015 : 0.0);
        if (k == 0) called -= BUFFER * FRAME_S;  // asked for at once, one buffer early
        clock.observe(k * BUFFER, at(called));
        if (k * BUFFER < 48000 * 3) continue;
        const double error = seconds(clock.time_of(k * BUFFER)) - ideal;
        low = std::min(low, error);
        high = std::max(high, error);
        raw_low = std::min(raw_low, called - ideal);
        raw_high = std::max(raw_high, called - ideal);
    }
    EXPECT_GT(raw_high - raw_low, 0.015);
    // What is left is a steady offset (the mean lateness) with a small wobble around it.
    EXPECT_LT(high - low, 0.0005) << "mapping moved between " << low * 1e3 << " and " << high * 1e3 << " ms";
    EXPECT_GT(low, -0.0005);
    EXPECT_LT(high, 0.003);
}

TEST(FrameClock, AStreamStartedAgainAnUnderrunOrANewEngineMoveTheMappingAtOnce) {
    FrameClock clock(48000);
    uint64_t frame = 0;
    double t = T0;
    for (; frame < 48000; frame += 256, t += 256.0 / 48000) clock.observe(frame, at(t));
    // The device stops for three seconds; its next callback continues the engine's frames.
    t += 3.0;
    clock.observe(frame, at(t));
    EXPECT_NEAR(seconds(clock.time_of(frame + 480)), t + 0.01, 1e-6);
    // An underrun: the device lost 10 ms and plays on from there. Taken within three callbacks.
    t += 256.0 / 48000 + 0.010;
    frame += 256;
    for (int i = 0; i < 3; ++i, frame += 256, t += 256.0 / 48000) clock.observe(frame, at(t));
    EXPECT_NEAR(seconds(clock.time_of(frame)), t, 1e-4);
    // A new engine counts from 0 again.
    clock.observe(0, at(t + 1.0));
    EXPECT_NEAR(seconds(clock.time_of(4800)), t + 1.1, 1e-6);
    // A reset forgets the device.
    clock.reset();
    EXPECT_FALSE(clock.locked());
}

}  // namespace
}  // namespace kilnmoth
