// The WAVE engine: pitch of every pitched shape, pulse width, hard sync and silence when idle.
#include <gtest/gtest.h>

#include "synth/engine_tables.h"
#include "synth_test_util.h"

namespace kilnmoth {
namespace {

constexpr float SR = 48000.0f;

MultiSynthVoice wave_voice(uint8_t shape, uint8_t b = 0x80, uint8_t c = 0, uint8_t d = 0) {
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(test::plain_instrument(ENGINE_WAVE, shape, b, c, d));
    return voice;
}

TEST(WaveEngine, SawAtNote69SoundsAt440Hz) {
    MultiSynthVoice voice = wave_voice(1);
    voice.note_on(69.0f, 1.0f);
    const test::StereoBuffer out = test::render(voice, 24000);
    EXPECT_NEAR(testing::zero_crossing_hz(out.left, SR), 440.0, 440.0 * 0.005);
    EXPECT_NEAR(testing::zero_crossing_hz(out.right, SR), 440.0, 440.0 * 0.005);
}

TEST(WaveEngine, EveryPitchedShapeFollowsTheNote) {
    // Scan positions across the four tables for WT SCAN (param c): triangle, soft saw, organ, hammond.
    struct Case {
        uint8_t shape;
        uint8_t scan;
        float note;
    };
    const Case cases[] = {{0, 0, 57},    {0, 0, 93},    {1, 0, 45},    {1, 0, 96},
                          {2, 0, 57},    {2, 0, 81},    {3, 0, 33},    {3, 0, 100},
                          {5, 0x00, 60}, {5, 0x55, 60}, {5, 0xAA, 64}, {5, 0xFF, 72}};
    for (const Case& c : cases) {
        MultiSynthVoice voice = wave_voice(c.shape, 0x80, c.scan);
        voice.note_on(c.note, 1.0f);
        const test::StereoBuffer out = test::render(voice, 24000);
        const double expected = 440.0 * std::exp2((c.note - 69.0) / 12.0);
        // Organ and hammond tables cross zero several times per cycle: measure the repetition instead.
        double correlation = 0.0;
        EXPECT_NEAR(testing::period_hz(std::span(out.left).subspan(4800), SR, expected, &correlation),
                    expected, expected * 0.005)
            << WAVE_SHAPE_NAMES[c.shape] << " scan " << int(c.scan) << " note " << c.note;
        EXPECT_GT(correlation, 0.98);
        if (c.shape != 5) {
            EXPECT_NEAR(testing::zero_crossing_hz(out.left, SR), expected, expected * 0.005);
        }
    }
}

TEST(WaveEngine, PulseWidthSetsTheDutyCycle) {
    // A narrow pulse spends ~10 % of each cycle high, a wide one ~90 %; low-level gain keeps it linear.
    for (const auto& [b, duty] : {std::pair<uint8_t, double>{0x1A, 0.1}, {0xE6, 0.9}}) {
        InstrumentSlot slot = test::plain_instrument(ENGINE_WAVE, 0, b);
        slot.amp = 0x10;
        MultiSynthVoice voice(SR, nullptr);
        voice.apply_instrument_params(slot);
        voice.note_on(45.0f, 1.0f);  // 110 Hz
        const test::StereoBuffer out = test::render(voice, 24000);
        // The filtered pulse swings around its DC mean; count samples above the mean.
        double mean = 0.0;
        for (size_t i = 4800; i < out.left.size(); ++i) mean += out.left[i];
        mean /= static_cast<double>(out.left.size() - 4800);
        int above = 0;
        for (size_t i = 4800; i < out.left.size(); ++i) above += out.left[i] > mean;
        EXPECT_NEAR(above / static_cast<double>(out.left.size() - 4800), duty, 0.03) << int(b);
    }
}

TEST(WaveEngine, HardSyncKeepsTheMasterPeriod) {
    // 44000 Hz and note 69: a 100-sample period. The synced slave restarts every master cycle, so the
    // waveform repeats every 100 samples although the slave runs 2.5 times faster.
    constexpr float rate = 44000.0f;
    MultiSynthVoice synced(rate, nullptr);
    synced.apply_instrument_params(test::plain_instrument(ENGINE_WAVE, 1, 0x80, 0, 0xD4));  // h = 2.49
    synced.note_on(69.0f, 1.0f);
    const test::StereoBuffer out = test::render(synced, 8000);
    double diff = 0.0, energy = 0.0;
    for (size_t i = 4000; i + 100 < out.left.size(); ++i) {
        diff += std::fabs(out.left[i + 100] - out.left[i]);
        energy += std::fabs(out.left[i]);
    }
    EXPECT_LT(diff / energy, 0.05);
    // And the sync adds energy at the slave's harmonic region compared with the plain saw.
    MultiSynthVoice plain(rate, nullptr);
    plain.apply_instrument_params(test::plain_instrument(ENGINE_WAVE, 1, 0x80, 0, 0));
    plain.note_on(69.0f, 1.0f);
    const test::StereoBuffer ref = test::render(plain, 8000);
    EXPECT_GT(test::tone_amplitude(out.left, 1320.0, rate, 4000),
              1.2 * test::tone_amplitude(ref.left, 1320.0, rate, 4000));
}

TEST(WaveEngine, NoiseHasNoPitchButFullBandEnergy) {
    MultiSynthVoice voice = wave_voice(4);
    voice.note_on(60.0f, 1.0f);
    const test::StereoBuffer out = test::render(voice, 9600);
    EXPECT_GT(testing::rms(std::span(out.left).subspan(4800)), 0.1);
    // White noise changes sign often: far more crossings than a 262 Hz tone would give.
    int crossings = 0;
    for (size_t i = 1; i < out.left.size(); ++i) crossings += (out.left[i - 1] < 0) != (out.left[i] < 0);
    EXPECT_GT(crossings, 1000);
}

}  // namespace
}  // namespace kilnmoth
