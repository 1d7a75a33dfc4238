// The voice around the engines: engine choice, switching, what every engine receives, clamps,
// interleaved rendering and exact silence once the envelope is done.
#include <gtest/gtest.h>

#include <numbers>

#include "synth/engine_tables.h"
#include "synth_test_util.h"

namespace kilnmoth {
namespace {

constexpr float SR = 48000.0f;

TEST(MultiSynthVoice, StartsWithTheDefaultInstrumentAndKit) {
    MultiSynthVoice voice(SR, nullptr);
    EXPECT_EQ(voice.active_engine(), ENGINE_WAVE);
    EXPECT_EQ(voice.drum_kit(), default_kit());
    EXPECT_TRUE(voice.silent());
    EXPECT_EQ(voice.engine<WavsynthEngine>().shape(), InstrumentSlot{}.param_a % 6);
    MultiSynthVoice slow(100.0f, nullptr);
    EXPECT_EQ(slow.sample_rate(), 8000.0f);
    EXPECT_EQ(slow.stage(ENGINE_FM).sample_rate(), 8000.0f);
}

TEST(MultiSynthVoice, EngineByteIsTakenModSeven) {
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(test::plain_instrument(9));
    EXPECT_EQ(voice.active_engine(), ENGINE_MACRO);
    voice.apply_instrument_params(test::plain_instrument(13));
    EXPECT_EQ(voice.active_engine(), ENGINE_DRUM);
}

TEST(MultiSynthVoice, SwitchingEnginesReleasesTheSoundingNoteFirst) {
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(test::plain_instrument(ENGINE_FM));
    voice.note_on(60.0f, 1.0f);
    test::render(voice, 2000);
    EXPECT_EQ(voice.stage(ENGINE_FM).envelope(0).state, EnvelopeState::Decay);
    voice.apply_instrument_params(test::plain_instrument(ENGINE_WAVE, 1));
    EXPECT_EQ(voice.active_engine(), ENGINE_WAVE);
    EXPECT_EQ(voice.stage(ENGINE_FM).envelope(0).state, EnvelopeState::Release);
    // The wave engine has not been played: once the FM note's 2 ms fade is over the voice is silent.
    EXPECT_FALSE(voice.silent());
    test::render(voice, 96);
    EXPECT_TRUE(voice.silent());
    EXPECT_TRUE(test::all_exact_zero(test::render(voice, 500).left));
    // Re-applying the same engine does not release a sounding note.
    voice.note_on(60.0f, 1.0f);
    voice.apply_instrument_params(test::plain_instrument(ENGINE_WAVE, 2));
    EXPECT_EQ(voice.stage(ENGINE_WAVE).envelope(0).state, EnvelopeState::Attack);
}

TEST(MultiSynthVoice, EveryEngineTakesTheSlotAndTheTrackState) {
    MultiSynthVoice voice(SR, nullptr);
    InstrumentSlot slot = test::plain_instrument(ENGINE_DETUNE, 3, 0x40, 0x20, 0x10);
    slot.cutoff = 0x40;
    slot.transpose = 7;
    voice.apply_instrument_params(slot);
    EXPECT_EQ(voice.engine<WavsynthEngine>().shape(), 3);
    EXPECT_EQ(voice.engine<FmEngine>().algorithm(), 3);
    EXPECT_EQ(voice.engine<MacrosynthEngine>().algorithm(), 3);
    EXPECT_EQ(voice.engine<SamplerEngine>().mode(), 3);
    EXPECT_EQ(voice.engine<MidiOutEngine>().channel(), 3);
    TrackFxState fx;
    fx.pitch_offset = -2.0f;
    fx.volume = {true, 0.5f};
    voice.set_track_fx_state(fx);
    EXPECT_EQ(voice.track_fx_state(), fx);
    for (int engine = 0; engine < NUM_ENGINES; ++engine) {
        EXPECT_EQ(voice.stage(engine).instrument_transpose(), 7.0f) << engine;
        EXPECT_EQ(voice.stage(engine).cutoff_hz(0.0f), voice.stage(ENGINE_WAVE).cutoff_hz(0.0f)) << engine;
        EXPECT_EQ(voice.stage(engine).track_fx_state(), fx) << engine;
    }
}

TEST(MultiSynthVoice, NoteAndVelocityAreClamped) {
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(test::plain_instrument(ENGINE_WAVE, 1));
    voice.note_on(300.0f, 9.0f);
    EXPECT_EQ(voice.stage(ENGINE_WAVE).note(), 127.0f);
    EXPECT_EQ(voice.stage(ENGINE_WAVE).velocity(), 1.5f);
    voice.note_on(-5.0f, -1.0f);
    EXPECT_EQ(voice.stage(ENGINE_WAVE).note(), 0.0f);
    EXPECT_EQ(voice.stage(ENGINE_WAVE).velocity(), 0.0f);
    // Only the active engine reacts.
    EXPECT_TRUE(voice.stage(ENGINE_FM).amp_envelope_idle());
}

TEST(MultiSynthVoice, RenderStereoInterleavesFrames) {
    MultiSynthVoice a(SR, nullptr), b(SR, nullptr);
    for (MultiSynthVoice* v : {&a, &b}) {
        InstrumentSlot slot = test::plain_instrument(ENGINE_FM, 3, 2, 0x80, 0x40);
        slot.pan = 0x30;
        v->apply_instrument_params(slot);
        v->note_on(64.0f, 1.0f);
    }
    std::vector<float> interleaved(2 * 512);
    a.render_stereo(interleaved.data(), 512);
    for (int i = 0; i < 512; ++i) {
        const StereoFrame s = b.render_frame();
        ASSERT_EQ(interleaved[2 * i], s.left);
        ASSERT_EQ(interleaved[2 * i + 1], s.right);
    }
}

// After note_off and the release, every engine renders exact zeros (the mixer skips them).
TEST(MultiSynthVoice, EveryEngineIsExactlySilentOnceItsEnvelopeIsIdle) {
    auto pool = PreallocatedSamplePool::create();
    std::vector<float> x(48000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    pool->write(0, 0, x.data(), 48000);
    pool->set_length(0, 48000);
    for (int engine = 0; engine < NUM_ENGINES; ++engine) {
        MultiSynthVoice voice(SR, pool);
        // Loop mode for the sampler, so only the envelope can end it.
        voice.apply_instrument_params(
            test::plain_instrument(static_cast<uint8_t>(engine), 1, 0x00, 0xFF, 0x80));
        voice.note_on(48.0f, 1.0f);
        EXPECT_GT(testing::rms(test::render(voice, 4800).left), 0.01) << ENGINE_NAMES[engine];
        voice.note_off();
        test::render(voice, 960);  // 10 ms release
        EXPECT_TRUE(voice.silent()) << ENGINE_NAMES[engine];
        const test::StereoBuffer out = test::render(voice, 4800);
        EXPECT_TRUE(test::all_exact_zero(out.left)) << ENGINE_NAMES[engine];
        EXPECT_TRUE(test::all_exact_zero(out.right)) << ENGINE_NAMES[engine];
    }
}

// The engine skips a voice at rest: that must be exactly what rendering it would have made, and
// leave the voice where rendering would have left it (a sampler's tail, a MIDI note's Note Off).
TEST(MultiSynthVoice, SkippingAVoiceAtRestChangesNothing) {
    auto pool = PreallocatedSamplePool::create();
    std::vector<float> x(9600);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    pool->write(0, 0, x.data(), static_cast<int>(x.size()));
    pool->set_length(0, x.size());
    for (int run = 0; run < 2 * NUM_ENGINES; ++run) {
        const int engine = run % NUM_ENGINES;
        InstrumentSlot slot = test::plain_instrument(static_cast<uint8_t>(engine), 1, 0x00, 0xFF, 0x80);
        // The second time round every note also ends by itself: its envelope decays to nothing.
        if (run >= NUM_ENGINES) slot.modulators[0] = {0, 0, 0x00, 0x00, 0x10};
        MultiSynthVoice rendered(SR, pool), skipped(SR, pool);
        int rest_frames = 0;
        for (MultiSynthVoice* v : {&rendered, &skipped}) v->apply_instrument_params(slot);
        // Notes, releases, a note cut while it sounds, and long gaps at rest between them.
        for (int event = 0; event < 24; ++event) {
            for (MultiSynthVoice* v : {&rendered, &skipped}) {
                if (event % 3 == 2) {
                    v->note_off();
                } else {
                    v->note_on(48.0f + static_cast<float>(event), 1.0f);
                }
            }
            for (int i = 0; i < 700 * (1 + event % 5); ++i) {
                const StereoFrame a = rendered.render_frame();
                StereoFrame b{};
                if (skipped.at_rest() && skipped.pending_midi_packets() == 0) {
                    ++rest_frames;
                } else {
                    b = skipped.render_frame();
                }
                ASSERT_EQ(a.left, b.left) << ENGINE_NAMES[engine] << " event " << event << " frame " << i;
                ASSERT_EQ(a.right, b.right) << ENGINE_NAMES[engine] << " event " << event << " frame " << i;
                MidiPacket pa, pb;
                while (rendered.pop_midi_packet(pa)) {
                    ASSERT_TRUE(skipped.pop_midi_packet(pb)) << ENGINE_NAMES[engine];
                    ASSERT_EQ(pa, pb) << ENGINE_NAMES[engine];
                }
                ASSERT_FALSE(skipped.pop_midi_packet(pb)) << ENGINE_NAMES[engine];
            }
        }
        EXPECT_GT(rest_frames, 0) << ENGINE_NAMES[engine];  // the skip was taken
    }
}

TEST(MultiSynthVoice, HeldNoteFadesToSilenceWithoutNoteOff) {
    InstrumentSlot slot = test::plain_instrument(ENGINE_WAVE, 1);
    slot.modulators[0] = {0, 0, 0x00, 0x00, 0x80};  // decay 15 ms to 0.53, then a 80 ms-per-unit fade
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(slot);
    voice.note_on(60.0f, 1.0f);
    test::render(voice, 4800);
    EXPECT_TRUE(voice.silent());
    EXPECT_TRUE(test::all_exact_zero(test::render(voice, 1000).left));
}

}  // namespace
}  // namespace kilnmoth
