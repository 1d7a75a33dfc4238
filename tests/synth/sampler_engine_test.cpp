// The sampler engine: pitch, the edges of every play mode, slice selection, speed limits and the
// Hermite reads.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "synth/engine_tables.h"
#include "synth/sample_reader.h"
#include "synth/sampler_engine.h"
#include "synth_test_util.h"

namespace kilnmoth {
namespace {

constexpr float SR = 48000.0f;

class SamplerTest : public ::testing::Test {
  protected:
    std::shared_ptr<PreallocatedSamplePool> pool = PreallocatedSamplePool::create();

    void fill_sine(int slot, int frames, double hz) {
        std::vector<float> x(frames);
        for (int i = 0; i < frames; ++i)
            x[i] = 0.8f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / 48000.0));
        pool->write(slot, 0, x.data(), frames);
        pool->set_length(slot, frames);
    }
    // mode, slot/start byte, length byte, pitch byte (0x80 = no offset)
    MultiSynthVoice sampler(uint8_t mode, uint8_t b = 0x00, uint8_t c = 0xFF, uint8_t d = 0x80,
                            float rate = SR) {
        MultiSynthVoice voice(rate, pool);
        voice.apply_instrument_params(test::plain_instrument(ENGINE_SAMPLER, mode, b, c, d));
        return voice;
    }
    // Frames rendered until the sampler stops (limit if it does not).
    static int frames_until_stop(MultiSynthVoice& voice, int limit) {
        for (int n = 1; n <= limit; ++n) {
            voice.render_frame();
            if (!voice.engine<SamplerEngine>().active()) return n;
        }
        return limit;
    }
};

TEST_F(SamplerTest, PitchFollowsTheNoteAndTheOffsetUnlessFixed) {
    fill_sine(0, 48000, 480.0);  // a 100-sample period
    struct Case {
        float note;
        uint8_t pitch_byte;
        double hz;
    };
    const Case cases[] = {{60, 0x80, 480.0},  {72, 0x80, 960.0},
                          {48, 0x80, 240.0},  {60, 0xE0, 960.0},  // (0xE0 - 128) x 0.125 = +12 semitones
                          {110, 0x80, 480.0},  // 108 and above: the instrument's pitch, not the note
                          {110, 0xE0, 960.0}};
    for (const Case& c : cases) {
        MultiSynthVoice voice = sampler(1, 0x00, 0xFF, c.pitch_byte);
        voice.note_on(c.note, 1.0f);
        const test::StereoBuffer out = test::render(voice, 9600);
        EXPECT_NEAR(testing::zero_crossing_hz(out.left, SR), c.hz, c.hz * 0.005)
            << c.note << " " << int(c.pitch_byte);
    }
    // At 96 kHz the same sample plays at the same pitch (stored at 48 kHz).
    MultiSynthVoice fast = sampler(1, 0x00, 0xFF, 0x80, 96000.0f);
    fast.note_on(60, 1.0f);
    EXPECT_NEAR(testing::zero_crossing_hz(test::render(fast, 19200).left, 96000.0), 480.0, 2.4);
}

TEST_F(SamplerTest, SpeedIsLimitedToFourTimesAndAnEighth) {
    fill_sine(0, 192000, 480.0);
    for (const auto& [offset, speed] : {std::pair{48.0f, 4.0}, {-48.0f, 0.125}, {12.0f, 2.0}}) {
        MultiSynthVoice voice = sampler(1);
        TrackFxState fx;
        fx.pitch_offset = offset;
        voice.set_track_fx_state(fx);
        voice.note_on(60.0f, 1.0f);
        test::render(voice, 1000);
        EXPECT_NEAR(voice.engine<SamplerEngine>().position(), 1000.0 * speed, 1e-6) << offset;
    }
}

struct EdgeCase {
    uint8_t mode;
    int stop_after;  // frames until the sampler stops; 0 = never
};

TEST_F(SamplerTest, OneShotModesStopAtTheirEdge) {
    fill_sine(0, 1000, 480.0);  // region 0..999
    // Forward one-shot plays 999 frames; reverse starts at 999 and stops on reaching 0.
    for (const EdgeCase c : {EdgeCase{0, 999}, EdgeCase{2, 999}}) {
        MultiSynthVoice voice = sampler(c.mode);
        voice.note_on(60.0f, 1.0f);
        EXPECT_EQ(voice.engine<SamplerEngine>().position(), c.mode == 2 ? 999.0 : 0.0);
        EXPECT_EQ(frames_until_stop(voice, 5000), c.stop_after) << SAMPLER_MODE_NAMES[c.mode];
        EXPECT_FALSE(voice.silent());  // the sound past the edge fades out over 2 ms
        test::render(voice, 96);
        EXPECT_TRUE(test::all_exact_zero(test::render(voice, 500).left));
        EXPECT_TRUE(voice.silent());
    }
}

// Raw sampler output (no envelope, filter or amplifier) of a forward loop over `frames` frames.
std::vector<float> looped_output(const PreallocatedSamplePool& pool, uint8_t start_byte, int frames) {
    SamplerEngine engine(SR, &pool);
    engine.apply_instrument_params(test::plain_instrument(ENGINE_SAMPLER, 1, start_byte, 0xFF, 0x80));
    engine.note_on(60.0f, 1.0f);
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (float& x : out) x = engine.render_unstaged().signal.left;
    return out;
}

float largest_step(const std::vector<float>& x, std::size_t from = 0) {
    float worst = 0.0f;
    for (std::size_t i = from + 1; i < x.size(); ++i) worst = std::max(worst, std::fabs(x[i] - x[i - 1]));
    return worst;
}

TEST_F(SamplerTest, ALoopThatDoesNotCloseOnAZeroCrossingHasNoStepAtItsSeam) {
    // 2000 frames of 440 Hz: the loop's end is 18.3 periods on, at 0.72, while its start is at 0.
    fill_sine(0, 2000, 440.0);
    std::vector<float> sine(2000);
    for (std::size_t i = 0; i < sine.size(); ++i) sine[i] = pool->read(0, static_cast<int>(i));
    const float own = largest_step(sine);
    ASSERT_GT(std::fabs(sine[1999] - sine[0]), 10.0f * own);  // a hard jump would click

    // The whole slot (no material before the loop's start) and a loop starting 749.25 frames in. In
    // both the seam's two sides are far out of phase (117 and 164 degrees), where an equal-power
    // crossfade keeps the level (sides nearly in phase would rise by up to 3 dB in the middle).
    for (const uint8_t start_byte : {uint8_t{0x00}, uint8_t{0x06}}) {
        const std::vector<float> out = looped_output(*pool, start_byte, 3 * 2000);
        EXPECT_LE(largest_step(out), own * 1.01f) << "start byte " << int{start_byte};
    }
    // Only the output is blended: the whole-slot loop still repeats every 1999 frames exactly.
    const std::vector<float> out = looped_output(*pool, 0x00, 3 * 2000);
    for (std::size_t i = 0; i + 1999 < out.size(); ++i) ASSERT_EQ(out[i + 1999], out[i]) << i;
}

TEST_F(SamplerTest, LoopWrapsAndPingPongBounces) {
    fill_sine(0, 1000, 480.0);
    MultiSynthVoice loop = sampler(1);
    loop.note_on(60.0f, 1.0f);
    test::render(loop, 2500);
    EXPECT_TRUE(loop.engine<SamplerEngine>().active());
    EXPECT_NEAR(loop.engine<SamplerEngine>().position(), 2500 % 999, 1e-9);  // the whole sample loops

    MultiSynthVoice bounce = sampler(3);
    bounce.note_on(60.0f, 1.0f);
    test::render(bounce, 999);
    EXPECT_EQ(bounce.engine<SamplerEngine>().position(), 999.0);
    EXPECT_EQ(bounce.engine<SamplerEngine>().direction(), -1.0);
    test::render(bounce, 999);
    EXPECT_EQ(bounce.engine<SamplerEngine>().position(), 0.0);
    EXPECT_EQ(bounce.engine<SamplerEngine>().direction(), 1.0);
    test::render(bounce, 10);
    EXPECT_EQ(bounce.engine<SamplerEngine>().position(), 10.0);
}

TEST_F(SamplerTest, StartAndLengthBytesSetTheRegion) {
    fill_sine(0, 1002, 480.0);
    // b = 0x08: slot 0, start 8 x 0.0625 = 0.5 of (L - 2) = 500; c = 0x80: length 0.502 of (M - start).
    MultiSynthVoice voice = sampler(0, 0x08, 0x80);
    voice.note_on(60.0f, 1.0f);
    EXPECT_EQ(voice.engine<SamplerEngine>().region_start(), 500.0);
    EXPECT_NEAR(voice.engine<SamplerEngine>().region_end(), 500.0 + (128.0f / 255.0f) * 501.0, 1e-3);
    EXPECT_EQ(voice.engine<SamplerEngine>().position(), 500.0);
    // Length below 0.05 is raised to 0.05; slot = b div 16.
    fill_sine(3, 1002, 480.0);
    MultiSynthVoice shortest = sampler(0, 0x30, 0x00);
    shortest.note_on(60.0f, 1.0f);
    EXPECT_EQ(shortest.engine<SamplerEngine>().slot(), 3);
    EXPECT_NEAR(shortest.engine<SamplerEngine>().region_end(), 0.05 * 1001.0, 1e-3);
}

TEST_F(SamplerTest, SliceModesPickTheSliceFromTheNote) {
    fill_sine(0, 1600, 480.0);
    struct SliceCase {
        uint8_t mode;
        float note;
        int slice;
        double slice_length;
    };
    const SliceCase cases[] = {{4, 5.0f, 1, 400.0},
                               {5, 13.0f, 5, 200.0},
                               {6, 20.0f, 4, 100.0},
                               {7, 31.0f, 15, 100.0},
                               {6, 19.6f, 4, 100.0}};
    for (const SliceCase& c : cases) {
        MultiSynthVoice voice = sampler(c.mode);
        voice.note_on(c.note, 1.0f);
        const double start = c.slice * c.slice_length;
        EXPECT_EQ(voice.engine<SamplerEngine>().region_start(), start) << SAMPLER_MODE_NAMES[c.mode];
        // Length 255: the slice plays to its end (the last slice ends at L - 1).
        EXPECT_EQ(voice.engine<SamplerEngine>().region_end(), std::min(start + c.slice_length, 1599.0));
        EXPECT_TRUE(voice.engine<SamplerEngine>().fixed_pitch());
    }
    // SLICE 16 (BREAK) stops at the slice end; SLICE 16 (LOOP) bounces inside the slice.
    MultiSynthVoice brk = sampler(6);
    brk.note_on(20.0f, 1.0f);
    EXPECT_EQ(frames_until_stop(brk, 1000), 100);
    MultiSynthVoice looped = sampler(7);
    looped.note_on(20.0f, 1.0f);
    test::render(looped, 150);
    EXPECT_TRUE(looped.engine<SamplerEngine>().active());
    EXPECT_EQ(looped.engine<SamplerEngine>().position(), 450.0);
    EXPECT_EQ(looped.engine<SamplerEngine>().direction(), -1.0);
}

TEST_F(SamplerTest, ShortOrEmptySlotsStaySilent) {
    fill_sine(0, 3, 480.0);
    MultiSynthVoice voice = sampler(1);
    voice.note_on(60.0f, 1.0f);
    EXPECT_FALSE(voice.engine<SamplerEngine>().active());
    EXPECT_TRUE(test::all_exact_zero(test::render(voice, 100).left));
    MultiSynthVoice no_pool(SR, nullptr);
    no_pool.apply_instrument_params(test::plain_instrument(ENGINE_SAMPLER, 1));
    no_pool.note_on(60.0f, 1.0f);
    EXPECT_TRUE(test::all_exact_zero(test::render(no_pool, 100).right));
}

TEST_F(SamplerTest, SlotShrinkingWhilePlayingIsReadSafely) {
    fill_sine(0, 48000, 480.0);
    MultiSynthVoice voice = sampler(1);
    voice.note_on(60.0f, 1.0f);
    test::render(voice, 20000);
    pool->set_length(0, 500);  // replaced by a shorter take
    const test::StereoBuffer out = test::render(voice, 2000);
    for (float v : out.left) ASSERT_TRUE(std::isfinite(v));
    pool->set_length(0, 2);  // too short to play: silence
    EXPECT_TRUE(test::all_exact_zero(test::render(voice, 100).left));
}

TEST_F(SamplerTest, EnvelopeEndStopsTheSampler) {
    fill_sine(0, 48000, 480.0);
    MultiSynthVoice voice = sampler(1);
    voice.note_on(60.0f, 1.0f);
    test::render(voice, 100);
    voice.note_off();
    test::render(voice, 1000);  // release 10 ms
    EXPECT_FALSE(voice.engine<SamplerEngine>().active());
    EXPECT_TRUE(test::all_exact_zero(test::render(voice, 100).left));
}

TEST(SampleReader, HermiteIsExactOnLinesAndClampsIndicesAndValues) {
    auto pool = PreallocatedSamplePool::create();
    std::vector<float> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[i] = 0.01f * i;
    pool->write(2, 0, ramp.data(), 100);
    EXPECT_NEAR(read_sample_hermite(*pool, 2, 100, 10.25), 0.1025f, 1e-6);
    EXPECT_NEAR(read_sample_hermite(*pool, 2, 100, 0.0), 0.0f, 1e-6);
    EXPECT_NEAR(read_sample_hermite(*pool, 2, 100, 99.0), 0.99f, 1e-6);
    EXPECT_NEAR(read_sample_hermite(*pool, 2, 100, 150.0), 0.99f, 1e-6);  // beyond the end: last sample
    EXPECT_NEAR(read_sample_hermite(*pool, 2, 50, 70.0), 0.49f, 1e-6);    // clamped to the slot length
    const float loud[4] = {3.0f, 3.0f, 3.0f, 3.0f};
    pool->write(4, 0, loud, 4);
    EXPECT_EQ(read_sample_hermite(*pool, 4, 4, 1.5), 1.2f);
    // Reads near the slot capacity stay inside it: the neighbours past the end are the last sample.
    const float tail[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    pool->write(15, MAX_SAMPLE_FRAMES - 4, tail, 4);
    EXPECT_NEAR(read_sample_hermite(*pool, 15, MAX_SAMPLE_FRAMES, MAX_SAMPLE_FRAMES - 0.5), 0.5f, 1e-6);
}

}  // namespace
}  // namespace kilnmoth
