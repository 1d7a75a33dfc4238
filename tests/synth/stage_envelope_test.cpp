// Envelope byte scaling, state machine timing in samples, the sustain breakpoint and its fade.
#include <gtest/gtest.h>

#include <cmath>

#include "synth/voice_mod_filter_stage.h"
#include "synth_test_util.h"

namespace kilnmoth {
namespace {

constexpr float SR = 48000.0f;

VoiceModFilterStage stage_with_env1(uint8_t attack, uint8_t decay, uint8_t rel_sus) {
    InstrumentSlot slot = test::plain_instrument(0);
    slot.modulators[0] = {0, 0, attack, decay, rel_sus};
    VoiceModFilterStage stage(SR);
    stage.apply_instrument_params(slot);
    return stage;
}

// Samples until ENV1 leaves `state` (ticking at least once); -1 if it does not within the limit.
int samples_in_state(VoiceModFilterStage& stage, EnvelopeState state, int limit = 10 * 48000) {
    for (int n = 1; n <= limit; ++n) {
        stage.tick_modulators();
        if (stage.envelope(0).state != state) return n;
    }
    return -1;
}

TEST(StageEnvelope, BytesScaleToSeconds) {
    InstrumentSlot slot = test::plain_instrument(0);
    slot.modulators[0] = {0, 0, 0x00, 0xFF, 0xFF};
    slot.modulators[1] = {0, 0, 0xFF, 0x00, 0x00};
    VoiceModFilterStage stage(SR);
    stage.apply_instrument_params(slot);
    const EnvelopeSettings& e1 = stage.envelope(0).settings;
    EXPECT_NEAR(e1.attack, 0.001f, 1e-6);   // attack byte 0: 1 ms
    EXPECT_NEAR(e1.decay, 2.015f, 1e-5);    // decay byte 255
    EXPECT_NEAR(e1.release, 1.51f, 1e-5);   // release nibble 15
    EXPECT_NEAR(e1.sustain, 0.9f, 1e-6);    // sustain nibble 15 is 0.9, not 1.0
    const EnvelopeSettings& e2 = stage.envelope(1).settings;
    EXPECT_NEAR(e2.attack, 1.201f, 1e-5);
    EXPECT_NEAR(e2.decay, 0.015f, 1e-6);
    EXPECT_NEAR(e2.release, 0.01f, 1e-6);
    EXPECT_EQ(e2.sustain, 0.0f);
}

TEST(StageEnvelope, AttackAndHoldLastTheirTimeInSamples) {
    // Attack byte 0x40: (64/255)^2 * 1.2 + 0.001 = 0.07659 s = 3676 samples.
    VoiceModFilterStage stage = stage_with_env1(0x40, 0x80, 0x80);
    stage.note_on(60, 1);
    const double attack_s = std::pow(64.0 / 255.0, 2) * 1.2 + 0.001;
    EXPECT_NEAR(samples_in_state(stage, EnvelopeState::Attack), attack_s * SR, 2.0);
    EXPECT_EQ(stage.envelope(0).level, 1.0f);
    EXPECT_NEAR(samples_in_state(stage, EnvelopeState::Hold), 0.004 * SR, 1.0);  // 192 samples
}

TEST(StageEnvelope, DecayReachesSustainInDecayTimeThenFadesToSilence) {
    // Sustain nibble 8 (0.5333), decay byte 0x80 (0.5189 s): the decay time is the time to reach the
    // sustain level; the level then keeps fading at 1/(2.5 x decay) per second, without note_off.
    VoiceModFilterStage stage = stage_with_env1(0x00, 0x80, 0x80);
    const double decay_s = std::pow(128.0 / 255.0, 2) * 2.0 + 0.015;
    const double sustain = 8.0 / 15.0;
    stage.note_on(60, 1);
    samples_in_state(stage, EnvelopeState::Attack);
    samples_in_state(stage, EnvelopeState::Hold);
    const int decay_samples = samples_in_state(stage, EnvelopeState::Decay);
    // Per-sample float steps of ~2e-5 on a level near 1 drift by a few tenths of a percent.
    EXPECT_NEAR(decay_samples, decay_s * SR, 0.003 * decay_s * SR);
    EXPECT_EQ(stage.envelope(0).state, EnvelopeState::Fade);
    EXPECT_NEAR(stage.envelope(0).level, sustain, 1e-6);
    const int fade_samples = samples_in_state(stage, EnvelopeState::Fade);
    EXPECT_NEAR(fade_samples, sustain * 2.5 * decay_s * SR, 0.003 * sustain * 2.5 * decay_s * SR);
    EXPECT_EQ(stage.envelope(0).state, EnvelopeState::Idle);
    EXPECT_EQ(stage.envelope(0).level, 0.0f);
}

TEST(StageEnvelope, SustainZeroEndsTheNoteWithoutNoteOff) {
    VoiceModFilterStage stage = stage_with_env1(0x00, 0x40, 0x0F);  // sustain nibble 0
    stage.note_on(60, 1);
    samples_in_state(stage, EnvelopeState::Attack);
    samples_in_state(stage, EnvelopeState::Hold);
    samples_in_state(stage, EnvelopeState::Decay);
    EXPECT_EQ(stage.envelope(0).state, EnvelopeState::Idle);
    EXPECT_TRUE(stage.amp_envelope_idle());
}

TEST(StageEnvelope, FadeTimeHasAFloor) {
    // Decay byte 0 (15 ms): the fade lasts max(2.5 x 0.015, 0.08) s per unit of level.
    VoiceModFilterStage stage = stage_with_env1(0x00, 0x00, 0xF0);
    stage.note_on(60, 1);
    samples_in_state(stage, EnvelopeState::Attack);
    samples_in_state(stage, EnvelopeState::Hold);
    samples_in_state(stage, EnvelopeState::Decay);
    EXPECT_NEAR(samples_in_state(stage, EnvelopeState::Fade), 0.9 * 0.08 * SR, 3.0);
}

TEST(StageEnvelope, ReleaseFromAnyStateAndRetriggerRisesFromCurrentLevel) {
    // Release nibble 4: (4/15)^2 * 1.5 + 0.01 = 0.11667 s per unit of level.
    VoiceModFilterStage stage = stage_with_env1(0x00, 0xFF, 0xF4);
    stage.note_on(60, 1);
    for (int i = 0; i < 4800; ++i) stage.tick_modulators();
    const float level = stage.envelope(0).level;
    ASSERT_EQ(stage.envelope(0).state, EnvelopeState::Decay);
    stage.note_off();
    EXPECT_EQ(stage.envelope(0).state, EnvelopeState::Release);
    const double release_s = std::pow(4.0 / 15.0, 2) * 1.5 + 0.01;
    EXPECT_NEAR(samples_in_state(stage, EnvelopeState::Release), level * release_s * SR, 3.0);
    EXPECT_TRUE(stage.amp_envelope_idle());

    // An idle envelope stays idle on note_off; a new note during release starts from the current level.
    stage.note_off();
    EXPECT_EQ(stage.envelope(0).state, EnvelopeState::Idle);
    stage.note_on(60, 1);
    for (int i = 0; i < 4800; ++i) stage.tick_modulators();
    stage.note_off();
    for (int i = 0; i < 100; ++i) stage.tick_modulators();
    const float released = stage.envelope(0).level;
    stage.note_on(62, 1);
    stage.tick_modulators();
    EXPECT_EQ(stage.envelope(0).state, EnvelopeState::Attack);
    EXPECT_GT(stage.envelope(0).level, released);
    EXPECT_LT(stage.envelope(0).level, released + 0.05f);
}

}  // namespace
}  // namespace kilnmoth
