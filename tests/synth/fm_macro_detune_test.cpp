// The FM, macro and detune engines, measured from their output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "synth/engine_tables.h"
#include "synth_test_util.h"

namespace kilnmoth {
namespace {

constexpr float SR = 48000.0f;
constexpr float CENTRE = 128.0f / 255.0f;  // pan byte 0x80

MultiSynthVoice voice_for(const InstrumentSlot& slot) {
    MultiSynthVoice voice(SR, nullptr);
    voice.apply_instrument_params(slot);
    return voice;
}

TEST(FmEngine, DualAlgorithmSplitsTheStacksAcrossTheSides) {
    // Algorithm 3, preset 0 (op3 at 3f), index 0 so both operators are pure sines. Left carries
    // 0.7 op1 + 0.3 op3, right 0.3 op1 + 0.7 op3. Low amp keeps the tanh linear.
    InstrumentSlot slot = test::plain_instrument(ENGINE_FM, 3, 0, 0, 0);
    slot.amp = 0x20;
    MultiSynthVoice voice = voice_for(slot);
    voice.note_on(57.0f, 1.0f);  // 220 Hz
    const test::StereoBuffer out = test::render(voice, 24000);
    const double l1 = test::tone_amplitude(out.left, 220.0, SR, 4800) / std::sqrt(1.0 - CENTRE);
    const double r1 = test::tone_amplitude(out.right, 220.0, SR, 4800) / std::sqrt(CENTRE);
    const double l3 = test::tone_amplitude(out.left, 660.0, SR, 4800) / std::sqrt(1.0 - CENTRE);
    const double r3 = test::tone_amplitude(out.right, 660.0, SR, 4800) / std::sqrt(CENTRE);
    EXPECT_NEAR(l1 / r1, 0.7 / 0.3, 0.05);
    EXPECT_NEAR(r3 / l3, 0.7 / 0.3, 0.05);
    EXPECT_NEAR(l1 / l3, 0.7 / 0.3, 0.05);
}

TEST(FmEngine, MonoAlgorithmsGiveTheSameSignalOnBothSides) {
    for (uint8_t algorithm : {0, 1, 2, 5, 7, 3, 4, 6}) {
        InstrumentSlot slot = test::plain_instrument(ENGINE_FM, algorithm, 3, 0xA0, 0x80);
        MultiSynthVoice voice = voice_for(slot);
        voice.note_on(60.0f, 1.0f);
        const test::StereoBuffer out = test::render(voice, 4800);
        double max_difference = 0.0;
        for (size_t i = 0; i < out.left.size(); ++i) {
            max_difference = std::max(max_difference, std::fabs(out.left[i] / std::sqrt(1.0 - CENTRE) -
                                                                out.right[i] / std::sqrt(CENTRE)));
        }
        const bool mono = algorithm != 3 && algorithm != 4 && algorithm != 6;
        if (mono) {
            EXPECT_LT(max_difference, 1e-5) << FM_ALGORITHM_NAMES[algorithm];
        } else {
            EXPECT_GT(max_difference, 0.01) << FM_ALGORITHM_NAMES[algorithm];
        }
        EXPECT_GT(testing::rms(out.left), 0.05) << FM_ALGORITHM_NAMES[algorithm];
    }
}

TEST(FmEngine, OperatorLevelsFallToTheirFloorsAndResetOnNoteOn) {
    MultiSynthVoice voice = voice_for(test::plain_instrument(ENGINE_FM, 0, 0, 0x80, 0));
    voice.note_on(60.0f, 1.0f);
    test::render(voice, 4800);  // 0.1 s
    EXPECT_NEAR(voice.engine<FmEngine>().operator_level(0), 1.0f - 0.14f, 1e-3);
    EXPECT_NEAR(voice.engine<FmEngine>().operator_level(1), 1.0f - 0.26f, 1e-3);
    EXPECT_NEAR(voice.engine<FmEngine>().operator_level(2), 1.0f - 0.42f, 1e-3);
    test::render(voice, 48000);
    EXPECT_EQ(voice.engine<FmEngine>().operator_level(0), 0.25f);
    EXPECT_EQ(voice.engine<FmEngine>().operator_level(1), 0.15f);
    EXPECT_EQ(voice.engine<FmEngine>().operator_level(2), 0.1f);
    voice.note_on(62.0f, 1.0f);
    EXPECT_EQ(voice.engine<FmEngine>().operator_level(0), 1.0f);
}

TEST(FmEngine, StackPitchIsTheCarrierFrequency) {
    // With a small index the stack's fundamental is op1 at the note.
    MultiSynthVoice voice = voice_for(test::plain_instrument(ENGINE_FM, 0, 0, 0x10, 0));
    voice.note_on(69.0f, 1.0f);
    const test::StereoBuffer out = test::render(voice, 24000);
    EXPECT_NEAR(testing::zero_crossing_hz(out.left, SR), 440.0, 2.2);
}

// Pitch in cents from the waveform's repetition (autocorrelation) over the next `frames`.
double cents_off(MultiSynthVoice& voice, double note_hz, int frames) {
    const test::StereoBuffer out = test::render(voice, frames);
    return 1200.0 * std::log2(testing::period_hz(out.left, SR, note_hz) / note_hz);
}

// Early in the note (20 to 120 ms, the operator levels near 1: the deepest modulation) and once the
// levels have settled on their floors (0.6 to 1 s).
void expect_in_tune(MultiSynthVoice& voice, double note_hz, const std::string& what) {
    test::render(voice, 960);
    EXPECT_NEAR(cents_off(voice, note_hz, 4800 + 600), 0.0, 10.0) << what << ", early";
    test::render(voice, 28800 - 960 - 5400);
    EXPECT_NEAR(cents_off(voice, note_hz, 19200), 0.0, 10.0) << what << ", settled";
}

TEST(FmEngine, DeepModulationStaysInTune) {
    // Harmonic presets (1:2:3:4, 1:1:2:4) up to the largest index from the instrument (5) and, through
    // ENV2 on input Y, 6.5. Modulation that swings the frequency through zero
    // keeps its average at the note only when the phase may run backwards.
    struct Case {
        uint8_t algorithm, preset, index, feedback;
        bool index_from_envelope;
    };
    for (const Case c :
         {Case{0, 0, 0x58, 0x00, false}, Case{0, 0, 0xFF, 0x00, false}, Case{1, 1, 0x58, 0x20, false},
          Case{1, 1, 0xFF, 0xFF, false}, Case{2, 0, 0xFF, 0x80, false}, Case{3, 1, 0xFF, 0x00, false},
          Case{4, 0, 0xFF, 0x40, false}, Case{0, 1, 0xFF, 0x00, true}, Case{1, 0, 0xFF, 0xFF, true}}) {
        InstrumentSlot slot = test::plain_instrument(ENGINE_FM, c.algorithm, c.preset, c.index, c.feedback);
        if (c.index_from_envelope)
            slot.modulators[1] = {0x05, 0xFF, 0x00, 0xFF, 0xF0};  // Y near 0.5: index 6.5
        for (const float note : {45.0f, 69.0f}) {
            MultiSynthVoice voice = voice_for(slot);
            voice.note_on(note, 1.0f);
            expect_in_tune(voice, 440.0 * std::exp2((note - 69.0) / 12.0),
                           "algorithm " + std::to_string(c.algorithm) + " preset " +
                               std::to_string(c.preset) + " index " + std::to_string(c.index) + " feedback " +
                               std::to_string(c.feedback) + (c.index_from_envelope ? " +ENV2" : "") +
                               " note " + std::to_string(note));
        }
    }
}

TEST(MacroEngine, FmPluckStaysInTune) {
    // Timbre 1 with the pluck at its start: the carrier index reaches 8.5 and swings through zero.
    for (const uint8_t colour : {0x00, 0x80, 0xFF}) {
        MultiSynthVoice voice = voice_for(test::plain_instrument(ENGINE_MACRO, 2, 0xFF, colour, 0xFF));
        voice.note_on(57.0f, 1.0f);
        expect_in_tune(voice, 220.0, "colour " + std::to_string(colour));
    }
}

TEST(MacroEngine, EveryAlgorithmSoundsBoundedAndThePluckDecays) {
    for (uint8_t algorithm = 0; algorithm < 6; ++algorithm) {
        MultiSynthVoice voice = voice_for(test::plain_instrument(ENGINE_MACRO, algorithm, 0x80, 0x80, 0x00));
        voice.note_on(57.0f, 1.0f);
        EXPECT_EQ(voice.engine<MacrosynthEngine>().pluck(), 1.0f);
        const test::StereoBuffer out = test::render(voice, 9600);
        EXPECT_GT(testing::rms(std::span(out.left).subspan(2400)), 0.02) << MACRO_ALGORITHM_NAMES[algorithm];
        EXPECT_LE(testing::peak(out.left), 1.35f * std::tanh(1.5f)) << MACRO_ALGORITHM_NAMES[algorithm];
        for (float v : out.right) ASSERT_TRUE(std::isfinite(v));
        // Morph 0: the pluck falls by 14.8 per second, gone after 1/14.8 s (3243 samples).
        EXPECT_EQ(voice.engine<MacrosynthEngine>().pluck(), 0.0f);
    }
    MultiSynthVoice voice = voice_for(test::plain_instrument(ENGINE_MACRO, 2, 0x80, 0x80, 0xFF));
    voice.note_on(57.0f, 1.0f);
    test::render(voice, 24000);  // morph 1: 0.8 per second
    EXPECT_NEAR(voice.engine<MacrosynthEngine>().pluck(), 1.0f - 0.8f * 0.5f, 1e-3);
}

TEST(MacroEngine, ChordOrganPlaysTheRootAndTheChosenInterval) {
    // Colour below 0.33 picks a minor third above the root (1.1892 f) for the hammond voice.
    MultiSynthVoice voice = voice_for(test::plain_instrument(ENGINE_MACRO, 4, 0xFF, 0x20, 0));
    voice.note_on(57.0f, 1.0f);
    const test::StereoBuffer out = test::render(voice, 24000);
    const double root = test::tone_amplitude(out.left, 220.0, SR, 4800);
    const double third = test::tone_amplitude(out.left, 220.0 * 1.1892, SR, 4800);
    const double fourth = test::tone_amplitude(out.left, 220.0 * 1.3348, SR, 4800);
    EXPECT_GT(root, 0.05);
    EXPECT_GT(third, 0.05);
    EXPECT_LT(fourth, 0.2 * third);
}

TEST(DetuneEngine, WidthSpreadsThePairsAcrossTheField) {
    // Voicing 1 ("OCTAVE & 5TH"): pair 0 plays an octave down. With width 255 it sits at 0.05,
    // so it is 19 times louder on the left than on the right; with width 0 it is centred.
    for (const uint8_t width : {0x00, 0xFF}) {
        InstrumentSlot slot = test::plain_instrument(ENGINE_DETUNE, 1, 0x00, 0x00, width);
        slot.amp = 0x30;
        MultiSynthVoice voice = voice_for(slot);
        if (width == 0xFF) {
            EXPECT_NEAR(voice.engine<DetuneEngine>().pair_pan(0), 0.05f, 1e-6);
            EXPECT_NEAR(voice.engine<DetuneEngine>().pair_pan(5), 0.95f, 1e-6);
        } else {
            for (int k = 0; k < 6; ++k) EXPECT_EQ(voice.engine<DetuneEngine>().pair_pan(k), 0.5f);
        }
        voice.note_on(69.0f, 1.0f);
        const test::StereoBuffer out = test::render(voice, 24000);
        const double left = test::tone_amplitude(out.left, 220.0, SR, 4800) / std::sqrt(1.0 - CENTRE);
        const double right = test::tone_amplitude(out.right, 220.0, SR, 4800) / std::sqrt(CENTRE);
        if (width == 0xFF) {
            EXPECT_NEAR(left / right, 19.0, 1.0);
        } else {
            EXPECT_NEAR(left / right, 1.0, 0.01);
        }
    }
}

TEST(DetuneEngine, UnisonWithoutSpreadIsOnePitchAndSpreadBeats) {
    InstrumentSlot slot = test::plain_instrument(ENGINE_DETUNE, 0, 0x00, 0x00, 0x00);
    MultiSynthVoice voice = voice_for(slot);
    voice.note_on(69.0f, 1.0f);
    test::StereoBuffer out = test::render(voice, 24000);
    // Saw plus square crosses zero twice per cycle: measure the repetition.
    double correlation = 0.0;
    EXPECT_NEAR(testing::period_hz(std::span(out.left).subspan(4800), SR, 440.0, &correlation), 440.0, 2.2);
    EXPECT_GT(correlation, 0.99);

    // Full spread moves the outer pairs by +-0.532 semitones: energy leaves the exact 440 Hz bin.
    slot.param_b = 0xFF;
    MultiSynthVoice spread = voice_for(slot);
    spread.note_on(69.0f, 1.0f);
    const test::StereoBuffer wide = test::render(spread, 24000);
    EXPECT_LT(test::tone_amplitude(wide.left, 440.0, SR, 4800),
              0.5 * test::tone_amplitude(out.left, 440.0, SR, 4800));
    EXPECT_GT(test::tone_amplitude(wide.left, 440.0 * std::exp2(0.532 / 12.0), SR, 4800), 0.01);
}

TEST(DetuneEngine, SubOscillatorAddsTheOctaveBelow) {
    InstrumentSlot slot = test::plain_instrument(ENGINE_DETUNE, 0, 0x00, 0x00, 0x00);
    slot.amp = 0x30;
    MultiSynthVoice without = voice_for(slot);
    slot.param_c = 0xFF;
    MultiSynthVoice with = voice_for(slot);
    without.note_on(69.0f, 1.0f);
    with.note_on(69.0f, 1.0f);
    const double a = test::tone_amplitude(test::render(without, 24000).left, 220.0, SR, 4800);
    const double b = test::tone_amplitude(test::render(with, 24000).left, 220.0, SR, 4800);
    EXPECT_LT(a, 0.001);
    EXPECT_GT(b, 0.02);
}

}  // namespace
}  // namespace kilnmoth
