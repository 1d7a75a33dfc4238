// The drum-kit engine: pad choice, choke, voice stealing, burst timing in samples, pitch of the
// tuned models, sample pads and the hard cut of note_off.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "synth/engine_tables.h"
#include "synth_test_util.h"

namespace kilnmoth {
namespace {

constexpr float SR = 48000.0f;

// Every pad: its own model, long decay, centred, flat tone.
DrumKit long_kit() {
    DrumKit kit = default_kit();
    for (int i = 0; i < 16; ++i) kit[i] = {0, static_cast<uint8_t>(i), 0x80, 0xFF, 0x80, 0xD0, 0x80};
    return kit;
}

MultiSynthVoice drum_voice(const DrumKit& kit, float rate = SR,
                           std::shared_ptr<PreallocatedSamplePool> pool = nullptr) {
    MultiSynthVoice voice(rate, std::move(pool));
    InstrumentSlot slot = test::plain_instrument(ENGINE_DRUM);
    slot.amp = 0x40;
    voice.apply_instrument_params(slot);
    voice.set_drum_kit(kit);
    return voice;
}

TEST(DrumKitEngine, NoteChoosesPadModuloSixteen) {
    MultiSynthVoice voice = drum_voice(long_kit());
    voice.note_on(38.0f, 1.0f);
    EXPECT_EQ(voice.engine<DrumKitEngine>().drum_voice(0).pad, 6);
    voice.note_on(-3.0f, 1.0f);  // clamped to 0 by the voice
    EXPECT_EQ(voice.engine<DrumKitEngine>().drum_voice(1).pad, 0);
    voice.note_on(127.0f, 1.0f);
    EXPECT_EQ(voice.engine<DrumKitEngine>().drum_voice(2).pad, 15);
}

TEST(DrumKitEngine, ClosedHatChokesTheOpenHat) {
    MultiSynthVoice voice = drum_voice(long_kit());
    voice.note_on(3.0f, 1.0f);  // OHH
    voice.note_on(0.0f, 1.0f);  // KICK, unaffected
    test::render(voice, 100);
    EXPECT_EQ(voice.engine<DrumKitEngine>().active_drum_voices(), 2);
    voice.note_on(2.0f, 1.0f);  // CHH
    // The open hat's voice is freed and, being the first inactive one, the closed hat takes it.
    EXPECT_EQ(voice.engine<DrumKitEngine>().drum_voice(0).pad, 2);
    EXPECT_EQ(voice.engine<DrumKitEngine>().drum_voice(0).counter, 0u);
    EXPECT_TRUE(voice.engine<DrumKitEngine>().drum_voice(1).active);
    EXPECT_EQ(voice.engine<DrumKitEngine>().active_drum_voices(), 2);
    // A closed hat does not choke anything but the open hat.
    voice.note_on(3.0f, 1.0f);
    voice.note_on(5.0f, 1.0f);
    voice.note_on(2.0f, 1.0f);
    EXPECT_EQ(voice.engine<DrumKitEngine>().active_drum_voices(), 4);
}

TEST(DrumKitEngine, NinthHitStealsTheOldestVoice) {
    MultiSynthVoice voice = drum_voice(long_kit());
    for (int i = 0; i < 8; ++i) {
        voice.note_on(static_cast<float>(i == 2 ? 9 : i), 1.0f);  // avoid the choke pair
        test::render(voice, 10);
    }
    ASSERT_EQ(voice.engine<DrumKitEngine>().active_drum_voices(), 8);
    EXPECT_EQ(voice.engine<DrumKitEngine>().drum_voice(0).counter, 80u);
    voice.note_on(12.0f, 1.0f);
    EXPECT_EQ(voice.engine<DrumKitEngine>().drum_voice(0).pad, 12);
    EXPECT_EQ(voice.engine<DrumKitEngine>().drum_voice(0).counter, 0u);
    EXPECT_EQ(voice.engine<DrumKitEngine>().drum_voice(1).pad, 1);
    // Equal ages: the lowest-numbered voice goes.
    MultiSynthVoice same = drum_voice(long_kit());
    for (int i = 0; i < 8; ++i) same.note_on(static_cast<float>(i == 2 ? 9 : i), 1.0f);
    same.note_on(12.0f, 1.0f);
    EXPECT_EQ(same.engine<DrumKitEngine>().drum_voice(0).pad, 12);
}

// RMS of the left output between two sample counts since the hit (count 1 = first rendered sample).
double window_rms(const test::StereoBuffer& out, int from_count, int to_count) {
    const auto from = static_cast<size_t>(from_count - 1);
    return testing::rms(std::span(out.left).subspan(from, static_cast<size_t>(to_count) - from));
}

TEST(DrumKitEngine, ClapBurstsAreCountedInSamplesAtAnyRate) {
    for (const float rate : {48000.0f, 96000.0f}) {
        DrumKit kit = long_kit();
        MultiSynthVoice voice = drum_voice(kit, rate);
        voice.note_on(4.0f, 1.0f);  // CLAP
        const test::StereoBuffer out = test::render(voice, 1400);
        // Start after the 1 ms attack of ENV1 (96 samples at 96 kHz); keep a few samples clear of each
        // step, where the stage's low-pass smears one sample into the next.
        const double first = window_rms(out, 100, 149);
        EXPECT_NEAR(window_rms(out, 160, 440) / first, 0.05, 0.03) << rate;
        EXPECT_NEAR(window_rms(out, 460, 599) / first, 0.85, 0.2) << rate;
        EXPECT_NEAR(window_rms(out, 610, 890) / first, 0.05, 0.03) << rate;
        EXPECT_NEAR(window_rms(out, 910, 1049) / first, 0.7, 0.17) << rate;
        EXPECT_NEAR(window_rms(out, 1060, 1400) / first, 0.6, 0.15) << rate;
        // Each burst starts on its count: quiet up to 450, loud from 451; quiet up to 900, loud from 901.
        EXPECT_GT(window_rms(out, 452, 458) / window_rms(out, 444, 450), 5.0) << rate;
        EXPECT_GT(window_rms(out, 902, 908) / window_rms(out, 894, 900), 5.0) << rate;
        EXPECT_GT(window_rms(out, 142, 148) / window_rms(out, 152, 158), 5.0) << rate;
    }
}

TEST(DrumKitEngine, TunedModelsSweepToTheirEndFrequencyTimesTheTune) {
    // KICK sweeps 175 -> 48 Hz with a 38 ms time constant; tune 0x80 + 64 raises it 12 semitones.
    for (const auto& [tune, hz] : {std::pair<uint8_t, double>{0x80, 48.0}, {0xC0, 96.0}}) {
        DrumKit kit = long_kit();
        kit[0].tune = tune;
        kit[0].tone = 0;  // no click
        MultiSynthVoice voice = drum_voice(kit);
        voice.note_on(0.0f, 1.0f);
        const test::StereoBuffer out = test::render(voice, 48000);
        const std::vector<float> tail(out.left.begin() + 19200, out.left.end());
        EXPECT_NEAR(testing::zero_crossing_hz(tail, SR), hz, hz * 0.01) << int(tune);
    }
    // TOM M ends at 118 Hz; RIM rings at 1650 Hz (with a partial at 1.62 x).
    DrumKit kit = long_kit();
    MultiSynthVoice tom = drum_voice(kit);
    tom.note_on(6.0f, 1.0f);
    const test::StereoBuffer out = test::render(tom, 24000);
    const std::vector<float> tail(out.left.begin() + 9600, out.left.end());
    EXPECT_NEAR(testing::zero_crossing_hz(tail, SR), 118.0, 1.2);
}

TEST(DrumKitEngine, DecayAndAgeEndTheVoice) {
    DrumKit kit = long_kit();
    kit[0].decay = 0x00;  // T = 15 ms: below 0.0003 after ~24 ms
    MultiSynthVoice voice = drum_voice(kit);
    voice.note_on(0.0f, 1.0f);
    int frames = 0;
    while (voice.engine<DrumKitEngine>().active_drum_voices() > 0 && frames < 48000) {
        voice.render_frame();
        ++frames;
    }
    // exp(-5 t / T) < 0.0003 at t = T ln(1/0.0003)/5 = 24.3 ms.
    EXPECT_NEAR(frames, 0.015 * std::log(1.0 / 0.0003) / 5.0 * SR, 3.0);
    // CHH has its own short time: decay byte 0xFF gives 0.08 s.
    MultiSynthVoice hat = drum_voice(long_kit());
    hat.note_on(2.0f, 1.0f);
    frames = 0;
    while (hat.engine<DrumKitEngine>().active_drum_voices() > 0 && frames < 48000) {
        hat.render_frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 0.08 * std::log(1.0 / 0.0003) / 5.0 * SR, 3.0);
}

TEST(DrumKitEngine, NoteOffCutsEveryDrumVoiceAndIdleIsExactSilence) {
    MultiSynthVoice voice = drum_voice(long_kit());
    for (int pad : {0, 1, 5, 9}) voice.note_on(static_cast<float>(pad), 1.0f);
    test::render(voice, 200);
    voice.note_off();
    EXPECT_EQ(voice.engine<DrumKitEngine>().active_drum_voices(), 0);
    test::render(voice, 1000);  // ENV1 release 10 ms
    EXPECT_TRUE(voice.silent());
    const test::StereoBuffer out = test::render(voice, 2000);
    EXPECT_TRUE(test::all_exact_zero(out.left));
    EXPECT_TRUE(test::all_exact_zero(out.right));
}

TEST(DrumKitEngine, PadPanAndLevelSetTheVoiceGains) {
    DrumKit kit = long_kit();
    kit[1].pan = 0x00;
    kit[1].level = 0xFF;
    kit[5].pan = 0xFF;
    MultiSynthVoice voice = drum_voice(kit);
    voice.note_on(1.0f, 1.0f);
    voice.note_on(5.0f, 1.0f);
    const DrumVoice& left = voice.engine<DrumKitEngine>().drum_voice(0);
    const DrumVoice& right = voice.engine<DrumKitEngine>().drum_voice(1);
    EXPECT_EQ(left.gain_left, 1.0f);
    EXPECT_EQ(left.gain_right, 0.0f);
    EXPECT_FLOAT_EQ(left.level, 1.25f);
    EXPECT_EQ(right.gain_left, 0.0f);
    EXPECT_EQ(right.gain_right, 1.0f);
}

TEST(DrumKitEngine, SamplePadsPlayTheirSlotToTheEnd) {
    auto pool = PreallocatedSamplePool::create();
    std::vector<float> x(4800);
    for (int i = 0; i < 4800; ++i)
        x[i] = 0.8f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 480.0 * i / 48000.0));
    pool->write(9, 0, x.data(), 4800);
    pool->set_length(9, 4800);
    DrumKit kit = long_kit();
    kit[7] = {1, 9, 0x80, 0xFF, 0xFF, 0xD0, 0x80};  // sample slot 9, open filter
    MultiSynthVoice voice = drum_voice(kit, SR, pool);
    voice.note_on(7.0f, 1.0f);
    const test::StereoBuffer out = test::render(voice, 4000);
    EXPECT_NEAR(testing::zero_crossing_hz(out.left, SR), 480.0, 2.4);
    int frames = 4000;
    while (voice.engine<DrumKitEngine>().active_drum_voices() > 0 && frames < 10000) {
        voice.render_frame();
        ++frames;
    }
    // 4800 samples at rate 1; the next frame finds the position at the slot length and frees the voice.
    EXPECT_EQ(frames, 4801);

    // A pad pointing at an empty slot stays silent and frees its voice.
    kit[8] = {1, 10, 0x80, 0xFF, 0xFF, 0xD0, 0x80};
    voice.set_drum_kit(kit);
    voice.note_on(8.0f, 1.0f);
    voice.render_frame();
    EXPECT_EQ(voice.engine<DrumKitEngine>().active_drum_voices(), 0);
}

TEST(DrumKitEngine, EveryModelSoundsAndStaysFinite) {
    MultiSynthVoice voice = drum_voice(long_kit());
    for (int pad = 0; pad < 16; ++pad) {
        voice.note_off();
        test::render(voice, 1000);
        voice.note_on(static_cast<float>(pad), 1.0f);
        const test::StereoBuffer out = test::render(voice, 4800);
        for (float v : out.left) ASSERT_TRUE(std::isfinite(v)) << DRUM_MODELS[pad].name;
        EXPECT_GT(testing::rms(std::span(out.left).subspan(100)), 0.005) << DRUM_MODELS[pad].name;
    }
}

// Three renders of the same hits: by runs (each voice through a run of frames), frame by frame (the
// voices rendered a few frames ahead and brought back at each hit), and the two mixed. Every model, with
// and without sample pads, a choke, steals, note_off while voices ring, ENV1 running out under ringing
// voices and a voice ending after it (the stage stops on that frame), hits at uneven frames: the same
// output to the bit, and the same voices at every hit.
TEST(DrumKitEngine, RunAndFrameRendersAreTheSame) {
    auto pool = PreallocatedSamplePool::create();
    std::vector<float> x(6000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.7f * std::sin(0.013f * static_cast<float>(i));
    pool->write(4, 0, x.data(), 6000);
    pool->set_length(4, 6000);
    for (const bool sample_pads : {true, false}) {
        DrumKit kit = long_kit();
        for (int pad = 0; pad < 16; ++pad) {
            kit[pad].decay = static_cast<uint8_t>(0x30 + pad * 13);
            kit[pad].tone = static_cast<uint8_t>(pad * 17);
            kit[pad].pan = static_cast<uint8_t>(pad * 16);
        }
        if (sample_pads) {
            kit[4] = {1, 4, 0x70, 0xC0, 0x60, 0xD0, 0x30};  // sample slot 4, played fast
            kit[12] = {1, 4, 0xA0, 0xFF, 0xFF, 0xB0, 0xC0};
        }
        InstrumentSlot slot = test::plain_instrument(ENGINE_DRUM);
        slot.modulators[0] = {0, 0, 0x00, 0x30, 0x00};        // ENV1 dies away under the ringing voices
        slot.modulators[2] = {0x02, 0xC0, 0x00, 0x90, 0x00};  // an LFO on the cutoff: the stage moves
        slot.resonance = 0x60;
        MultiSynthVoice by_run = drum_voice(kit, SR, pool), by_frame = drum_voice(kit, SR, pool),
                        mixed = drum_voice(kit, SR, pool);
        for (MultiSynthVoice* v : {&by_run, &by_frame, &mixed}) v->apply_instrument_params(slot);

        // (pad or -1 for note_off, frames to render after it)
        const std::vector<std::pair<int, int>> events = {
            {0, 700}, {1, 1},    {3, 300},   {2, 129},   {4, 1000},  {5, 77},  {6, 128},  {7, 255},  {8, 3},
            {9, 500}, {10, 900}, {11, 64},   {-1, 40},   {12, 2000}, {13, 5},  {14, 999}, {15, 130}, {3, 10},
            {2, 0},   {0, 6000}, {9, 20000}, {-1, 3000}, {0, 12000}, {5, 400}, {-1, 3000}};
        for (const auto& [pad, frames] : events) {
            for (MultiSynthVoice* v : {&by_run, &by_frame, &mixed}) {
                if (pad < 0) {
                    v->note_off();
                } else {
                    v->note_on(static_cast<float>(pad), 0.9f);
                }
            }
            std::vector<float> run(2 * static_cast<std::size_t>(frames)), part(run.size());
            by_run.render_stereo(run.data(), frames);
            const int first = frames / 3;
            for (int i = 0; i < first; ++i) {
                const StereoFrame s = mixed.render_frame();
                part[2 * i] = s.left;
                part[2 * i + 1] = s.right;
            }
            mixed.render_stereo(part.data() + 2 * first, frames - first);
            for (int i = 0; i < frames; ++i) {
                const StereoFrame s = by_frame.render_frame();
                ASSERT_EQ(run[2 * i], s.left) << "pad " << pad << " frame " << i;
                ASSERT_EQ(run[2 * i + 1], s.right) << "pad " << pad << " frame " << i;
                ASSERT_EQ(run[2 * i], part[2 * i]) << "pad " << pad << " frame " << i;
                ASSERT_EQ(run[2 * i + 1], part[2 * i + 1]) << "pad " << pad << " frame " << i;
            }
            const DrumKitEngine& a = by_run.engine<DrumKitEngine>();
            for (const DrumKitEngine* b :
                 {&by_frame.engine<DrumKitEngine>(), &mixed.engine<DrumKitEngine>()}) {
                EXPECT_EQ(a.active_drum_voices(), b->active_drum_voices());
                EXPECT_EQ(a.fading_drum_voices(), b->fading_drum_voices());
                EXPECT_EQ(a.sounding(), b->sounding());
                for (int i = 0; i < DrumKitEngine::NUM_DRUM_VOICES; ++i) {
                    EXPECT_EQ(a.drum_voice(i).counter, b->drum_voice(i).counter) << "voice " << i;
                    EXPECT_EQ(a.drum_voice(i).amplitude, b->drum_voice(i).amplitude) << "voice " << i;
                }
            }
        }
        EXPECT_TRUE(by_run.silent());
        EXPECT_TRUE(by_frame.silent());
    }
}

// A sample pad reads its slot frame by frame: an upload into the slot while the pad sounds is heard on
// the next frame, not some frames later (the voices are not rendered ahead while a sample pad sounds).
TEST(DrumKitEngine, SamplePadHearsAnUploadOnTheNextFrame) {
    std::vector<float> x(9600);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.6f * std::sin(0.05f * static_cast<float>(i));
    auto uploaded = PreallocatedSamplePool::create(), kept = PreallocatedSamplePool::create();
    for (const auto& pool : {uploaded, kept}) {
        pool->write(3, 0, x.data(), 9600);
        pool->set_length(3, 9600);
    }
    DrumKit kit = long_kit();
    kit[7] = {1, 3, 0x80, 0xFF, 0xFF, 0xD0, 0x80};
    MultiSynthVoice a = drum_voice(kit, SR, uploaded), b = drum_voice(kit, SR, kept);
    for (MultiSynthVoice* v : {&a, &b}) {
        v->note_on(0.0f, 1.0f);  // a model voice too, as the kit would render ahead for it alone
        v->note_on(7.0f, 1.0f);
    }
    for (int i = 0; i < 1000; ++i) {
        const StereoFrame sa = a.render_frame(), sb = b.render_frame();
        ASSERT_EQ(sa.left, sb.left) << i;
    }
    const std::vector<float> silence(9600, 0.0f);
    uploaded->write(3, 0, silence.data(), 9600);
    EXPECT_NE(a.render_frame().left, b.render_frame().left);
}

}  // namespace
}  // namespace kilnmoth
