// Hard cuts leave no step in the waveform: a restart, a one-shot edge inside the material, a choke, a
// steal, a kill and an engine switch fade the old sound out (about 2 ms) and a sample started inside
// its material in (about 1 ms). Measured as the largest sample-to-sample step around the cut,
// relative to the largest step of the steady signal just before it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "synth/engine_tables.h"
#include "synth_test_util.h"

namespace kilnmoth {
namespace {

constexpr float SR = 48000.0f;
constexpr int CUT_AT = 2430;  // frames rendered before the cut: the sine below is near a peak there

double largest_step(const std::vector<float>& x, size_t begin, size_t end) {
    double step = 0.0;
    for (size_t i = std::max<size_t>(begin, 1); i < end && i < x.size(); ++i)
        step = std::max(step, std::fabs(static_cast<double>(x[i]) - x[i - 1]));
    return step;
}

// Renders cut_at frames, makes the cut, renders on; returns the largest step in the 300 frames after
// the cut over the largest step of the 1000 frames before it.
double step_ratio_at_cut(MultiSynthVoice& voice, const std::function<void()>& cut, int cut_at = CUT_AT) {
    test::StereoBuffer before = test::render(voice, cut_at);
    cut();
    const test::StereoBuffer after = test::render(voice, 300);
    before.left.insert(before.left.end(), after.left.begin(), after.left.end());
    const auto at = static_cast<size_t>(cut_at);
    const double steady = largest_step(before.left, at - 1000, at);
    EXPECT_GT(steady, 0.01);  // something sounded before the cut
    return largest_step(before.left, at - 1, at + 300) / steady;
}

// Slot 0: a 470 Hz sine, so that slice starts and edges fall inside a cycle. Slot 6: silence of the
// same length.
std::shared_ptr<PreallocatedSamplePool> sine_pool() {
    auto pool = PreallocatedSamplePool::create();
    std::vector<float> x(48000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.8f * static_cast<float>(
                          std::sin(2.0 * std::numbers::pi * 470.0 * static_cast<double>(i) / 48000.0));
    pool->write(0, 0, x.data(), static_cast<int>(x.size()));
    pool->set_length(0, x.size());
    const std::vector<float> silence(x.size(), 0.0f);
    pool->write(6, 0, silence.data(), static_cast<int>(silence.size()));
    pool->set_length(6, silence.size());
    return pool;
}

constexpr double MAX_RATIO = 3.0;  // every cut below measures 9 to 15 unfaded, at most 1.4 faded

TEST(CutFades, SamplerRestartsAndEdgesFadeInsteadOfJumping) {
    const auto pool = sine_pool();
    struct Case {
        const char* name;
        uint8_t mode, b, c;
        float first_note, second_note;  // second < 0: no restart, the region's edge is the cut
    };
    const Case cases[] = {
        {"slice retrigger", 6, 0x00, 0xFF, 4.0f, 5.0f},
        {"same slice again", 6, 0x00, 0xFF, 4.0f, 4.0f},
        {"looping note restarts", 1, 0x04, 0xFF, 60.0f, 61.0f},
        {"reverse note restarts", 2, 0x00, 0xFF, 60.0f, 60.0f},
        {"slice ends inside the material", 4, 0x00, 0x20, 1.0f, -1.0f},  // 0.125 of 12000 samples
    };
    for (const Case& c : cases) {
        MultiSynthVoice voice(SR, pool);
        voice.apply_instrument_params(test::plain_instrument(ENGINE_SAMPLER, c.mode, c.b, c.c, 0x80));
        voice.note_on(c.first_note, 1.0f);
        if (c.second_note < 0.0f) {
            // The slice is 1500 samples long and ends near a peak, 100 frames after the "cut" call.
            EXPECT_LT(step_ratio_at_cut(
                          voice, [] {}, 1400),
                      MAX_RATIO)
                << c.name;
            continue;
        }
        EXPECT_LT(step_ratio_at_cut(voice, [&] { voice.note_on(c.second_note, 1.0f); }), MAX_RATIO) << c.name;
    }
}

TEST(CutFades, SamplerKeepsTheMaterialsOwnAttack) {
    // From the slot's first sample nothing is faded: the output starts with the material at once.
    auto pool = PreallocatedSamplePool::create();
    const std::vector<float> square(4800, 0.5f);
    pool->write(0, 0, square.data(), 4800);
    pool->set_length(0, 4800);
    InstrumentSlot slot = test::plain_instrument(ENGINE_SAMPLER, 0, 0x00, 0xFF, 0x80);  // 1 ms attack
    MultiSynthVoice whole(SR, pool);
    whole.apply_instrument_params(slot);
    whole.note_on(60.0f, 1.0f);
    const test::StereoBuffer from_start = test::render(whole, 96);
    // Started inside the material (start byte 1), the first millisecond rises more slowly.
    slot.param_b = 0x01;
    MultiSynthVoice inside(SR, pool);
    inside.apply_instrument_params(slot);
    inside.note_on(60.0f, 1.0f);
    const test::StereoBuffer from_inside = test::render(inside, 96);
    EXPECT_GT(from_start.left[24], 1.5f * from_inside.left[24]);
    EXPECT_NEAR(from_start.left[95], from_inside.left[95], 0.02f * from_start.left[95]);
}

DrumKit sample_kit() {
    DrumKit kit = default_kit();
    for (auto& pad : kit) pad = {1, 0, 0x80, 0xFF, 0xFF, 0xC0, 0x80};  // slot 0, long decay, open filter
    kit[2] = {1, 5, 0x80, 0xFF, 0xFF, 0xC0, 0x80};                     // the choking pad plays an empty slot
    kit[6] = {1, 6, 0x80, 0xFF, 0xFF, 0xC0, 0x80};                     // a busy voice that adds silence
    return kit;
}

MultiSynthVoice drum_voice(const std::shared_ptr<PreallocatedSamplePool>& pool) {
    MultiSynthVoice voice(SR, pool);
    voice.apply_instrument_params(test::plain_instrument(ENGINE_DRUM));
    voice.set_drum_kit(sample_kit());
    return voice;
}

TEST(CutFades, DrumChokeStealAndKillFadeOut) {
    const auto pool = sine_pool();
    {
        MultiSynthVoice voice = drum_voice(pool);
        voice.note_on(3.0f, 1.0f);
        EXPECT_LT(step_ratio_at_cut(voice, [&] { voice.note_on(2.0f, 1.0f); }), MAX_RATIO) << "choke";
        EXPECT_EQ(voice.engine<DrumKitEngine>().active_drum_voices(), 0);
        test::render(voice, 96);
        EXPECT_EQ(voice.engine<DrumKitEngine>().fading_drum_voices(), 0);  // gone after 2 ms
    }
    {
        // The sine is the oldest of eight busy voices; the ninth hit steals it.
        MultiSynthVoice voice = drum_voice(pool);
        voice.note_on(4.0f, 1.0f);
        for (int i = 0; i < 7; ++i) {
            test::render(voice, 7);  // the sine is near its peak at the cut
            voice.note_on(6.0f, 1.0f);
        }
        EXPECT_LT(step_ratio_at_cut(voice, [&] { voice.note_on(6.0f, 1.0f); }), MAX_RATIO) << "steal";
        EXPECT_EQ(voice.engine<DrumKitEngine>().drum_voice(0).pad, 6);
    }
    {
        MultiSynthVoice voice = drum_voice(pool);
        voice.note_on(3.0f, 1.0f);
        voice.note_on(7.0f, 1.0f);
        EXPECT_LT(step_ratio_at_cut(voice, [&] { voice.note_off(); }), MAX_RATIO) << "kill";
    }
}

TEST(CutFades, SwitchingEnginesFadesTheOldEngineOut) {
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(test::plain_instrument(ENGINE_FM, 7, 0, 0, 0));
    voice.note_on(57.0f, 1.0f);
    EXPECT_LT(
        step_ratio_at_cut(voice, [&] { voice.apply_instrument_params(test::plain_instrument(ENGINE_WAVE)); }),
        MAX_RATIO);
    EXPECT_TRUE(voice.silent());
}

}  // namespace
}  // namespace kilnmoth
