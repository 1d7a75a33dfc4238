// Pitch, cutoff and resonance mapping, the filter responses, amplifier clamp, pan law, LFO routing
// and the track effect overrides of the modulation/filter stage.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/float_bits.h"
#include "synth/voice_mod_filter_stage.h"
#include "synth_test_util.h"

namespace kilnmoth {
namespace {

constexpr float SR = 48000.0f;

VoiceModFilterStage make_stage(const InstrumentSlot& slot) {
    VoiceModFilterStage stage(SR);
    stage.apply_instrument_params(slot);
    return stage;
}

// Full ENV1 level, no modulation.
ModulationFrame full_level() {
    ModulationFrame m;
    m.env1_level = 1.0f;
    return m;
}

// RMS of the left output for a sine at hz through the stage, after the filter has settled.
double sine_rms_through(VoiceModFilterStage& stage, double hz, float amplitude = 0.01f) {
    const ModulationFrame m = full_level();
    std::vector<float> out;
    for (int i = 0; i < 9600; ++i) {
        const float x = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / SR));
        const StereoFrame s = stage.filter_and_pan_stereo(x, x, m);
        if (i >= 4800) out.push_back(s.left);
    }
    return testing::rms(out);
}

TEST(StagePitch, NoteAndOffsetsGiveFrequencyWithClamps) {
    InstrumentSlot slot = test::plain_instrument(0);
    VoiceModFilterStage stage = make_stage(slot);
    stage.note_on(69, 1);
    EXPECT_NEAR(stage.tick_modulators().pitch_hz, 440.0f, 1e-3);

    // Note 127 with transpose +12 is clamped to 120 semitones: 8372 Hz.
    slot.transpose = 12;
    stage.apply_instrument_params(slot);
    stage.note_on(127, 1);
    EXPECT_NEAR(stage.tick_modulators().pitch_hz, 8372.02f, 0.05f);

    // Table transpose, pitch offset and the arpeggio step all add semitones.
    slot.transpose = -12;
    stage.apply_instrument_params(slot);
    TrackFxState fx;
    fx.table_transpose = 5;
    fx.pitch_offset = 7;
    fx.arp_on = 1;
    fx.arp_interval_1 = 3;
    fx.arp_interval_2 = 9;
    fx.arp_step = 2;
    stage.set_track_fx_state(fx);
    stage.note_on(69, 1);
    EXPECT_NEAR(stage.tick_modulators().pitch_hz, 440.0f * std::exp2(9.0f / 12.0f), 0.01f);
    fx.arp_on = 0;  // steps count only while the arpeggio is on
    stage.set_track_fx_state(fx);
    EXPECT_NEAR(stage.tick_modulators().pitch_hz, 440.0f, 0.01f);

    // Below 12 semitones the pitch is held at 12 (16.35 Hz), then raised to the 20 Hz floor.
    stage.set_track_fx_state(TrackFxState{});
    stage.note_on(0, 1);
    EXPECT_EQ(stage.tick_modulators().pitch_hz, 20.0f);
}

TEST(StageFilter, CutoffAndResonanceMapping) {
    InstrumentSlot slot = test::plain_instrument(0);
    slot.cutoff = 0;
    slot.resonance = 0xFF;
    VoiceModFilterStage stage = make_stage(slot);
    EXPECT_NEAR(stage.cutoff_hz(0.0f), 60.0f * std::pow(280.0f, 0.02f), 0.01f);  // the 0.02 floor: 67.2 Hz
    EXPECT_NEAR(stage.cutoff_hz(0.0f), 67.2f, 0.05f);
    EXPECT_NEAR(stage.filter_q(), 8.5f * 0.95f + 0.55f, 1e-5);  // resonance limited to 0.95
    slot.cutoff = 0xFF;
    stage.apply_instrument_params(slot);
    EXPECT_NEAR(stage.cutoff_hz(0.0f), 16800.0f, 0.5f);
    EXPECT_NEAR(stage.cutoff_hz(0.5f), 16800.0f, 0.5f);  // modulation beyond 1 stays at 1

    // CUT and RES overrides replace the instrument's values; modulation still adds to CUT.
    TrackFxState fx;
    fx.cutoff = {true, 0.5f};
    fx.resonance = {true, 0.2f};
    stage.set_track_fx_state(fx);
    EXPECT_NEAR(stage.cutoff_hz(0.0f), 60.0f * std::pow(280.0f, 0.5f), 0.01f);
    EXPECT_NEAR(stage.cutoff_hz(0.1f), 60.0f * std::pow(280.0f, 0.6f), 0.01f);
    EXPECT_NEAR(stage.filter_q(), 8.5f * 0.2f + 0.55f, 1e-5);
}

struct FilterCase {
    uint8_t type;
    double pass_hz;
    double stop_hz;
};

TEST(StageFilter, EachModePassesAndStopsWhereItShould) {
    // Cutoff byte 0x80 puts the corner near 1 kHz (60 x 280^0.502 = 1020 Hz).
    const FilterCase cases[] = {
        {0, 100.0, 10000.0},  // low-pass
        {1, 10000.0, 100.0},  // high-pass
        {2, 1020.0, 100.0},   // band-pass
        {3, 100.0, 1020.0},   // notch
    };
    for (const FilterCase& c : cases) {
        InstrumentSlot slot = test::plain_instrument(0);
        slot.cutoff = 0x80;
        slot.filter_type = c.type;
        VoiceModFilterStage pass_stage = make_stage(slot);
        VoiceModFilterStage stop_stage = make_stage(slot);
        const double input_rms = 0.01 / std::sqrt(2.0) * std::sqrt(0.5) * 1.35;  // tanh is linear here
        const double pass = sine_rms_through(pass_stage, c.pass_hz) / input_rms;
        const double stop = sine_rms_through(stop_stage, c.stop_hz) / input_rms;
        EXPECT_GT(pass, 0.5) << "type " << int(c.type);
        EXPECT_LT(stop, 0.1) << "type " << int(c.type);
    }
}

TEST(StageFilter, CoefficientsFollowCutoffAndQ) {
    InstrumentSlot slot = test::plain_instrument(0);
    slot.cutoff = 0x80;
    VoiceModFilterStage stage = make_stage(slot);
    stage.filter_and_pan_stereo(0.0f, 0.0f, full_level());
    EXPECT_EQ(stage.filter_coefficients().frequency, stage.cutoff_hz(0.0f));
    EXPECT_EQ(stage.filter_coefficients().q, stage.filter_q());
    const float g = std::tan(std::numbers::pi_v<float> * stage.cutoff_hz(0.0f) / SR);
    const float k = 1.0f / stage.filter_q();
    EXPECT_NEAR(stage.filter_coefficients().a1, 1.0f / (1.0f + g * (g + k)), 1e-6);
    ModulationFrame m = full_level();
    m.cutoff = 0.1f;
    stage.filter_and_pan_stereo(0.0f, 0.0f, m);
    EXPECT_EQ(stage.filter_coefficients().frequency, stage.cutoff_hz(0.1f));
}

// Steady-state output for a constant input through a fully open low-pass (DC passes unchanged).
StereoFrame settled(VoiceModFilterStage& stage, float input, const ModulationFrame& m) {
    StereoFrame s;
    for (int i = 0; i < 4000; ++i) s = stage.filter_and_pan_stereo(input, input, m);
    return s;
}

TEST(StageAmp, PanLawAndItsLimits) {
    struct PanCase {
        uint8_t byte;
        float p;
    };
    for (const PanCase c : {PanCase{0x00, 0.02f}, PanCase{0x80, 128.0f / 255.0f}, PanCase{0xFF, 0.98f}}) {
        InstrumentSlot slot = test::plain_instrument(0);
        slot.pan = c.byte;
        VoiceModFilterStage stage = make_stage(slot);
        stage.note_on(60, 1.0f);
        const StereoFrame s = settled(stage, 0.5f, full_level());
        EXPECT_NEAR(s.left, std::sqrt(1.0f - c.p) * 1.35f * std::tanh(0.5f), 1e-4) << int(c.byte);
        EXPECT_NEAR(s.right, std::sqrt(c.p) * 1.35f * std::tanh(0.5f), 1e-4) << int(c.byte);
    }
    // PAN override replaces the instrument pan; pan modulation adds to it.
    InstrumentSlot slot = test::plain_instrument(0);
    VoiceModFilterStage stage = make_stage(slot);
    stage.note_on(60, 1.0f);
    TrackFxState fx;
    fx.pan = {true, 0.25f};
    stage.set_track_fx_state(fx);
    ModulationFrame m = full_level();
    m.pan = 0.25f;
    const StereoFrame s = settled(stage, 0.5f, m);
    EXPECT_NEAR(s.left, s.right, 1e-5);
}

TEST(StageAmp, GainIsClampedAndFullScaleStaysBounded) {
    InstrumentSlot slot = test::plain_instrument(0);
    VoiceModFilterStage stage = make_stage(slot);
    stage.note_on(60, 1.5f);
    ModulationFrame m = full_level();
    m.amplitude = 0.5f;  // 1.5 x 1.5 = 2.25 before the clamp
    const StereoFrame s = settled(stage, 1.0f, m);
    const float bound = std::sqrt(128.0f / 255.0f) * 1.35f * std::tanh(1.5f);
    EXPECT_NEAR(s.right, bound, 1e-4);
    EXPECT_LE(s.right, bound + 1e-6f);

    // VOL override and retrigger level scale the gain; VOL 0 silences.
    TrackFxState fx;
    fx.volume = {true, 0.0f};
    stage.set_track_fx_state(fx);
    const StereoFrame silent = settled(stage, 1.0f, full_level());
    EXPECT_EQ(silent.left, 0.0f);
    EXPECT_EQ(silent.right, 0.0f);
    fx.volume = {true, 0.5f};
    fx.retrigger_level = 0.5f;
    stage.set_track_fx_state(fx);
    stage.note_on(60, 1.0f);
    const StereoFrame quarter = settled(stage, 0.4f, full_level());
    EXPECT_NEAR(quarter.right, std::sqrt(128.0f / 255.0f) * 1.35f * std::tanh(0.4f * 0.25f), 1e-4);
}

TEST(StageModulation, LfoAndEnv2RouteToTheirDestinationsWithScale) {
    InstrumentSlot slot = test::plain_instrument(0);
    // LFO1: square, full amount, to pitch; 24.1 Hz (frequency byte 255). LFO2: saw to X.
    slot.modulators[2] = {MOD_DEST_PITCH, 0xFF, 3, 0xFF, 1};
    slot.modulators[3] = {MOD_DEST_X, 0xFF, 2, 0xFF, 0};
    // ENV2 to cutoff with amount 0x80.
    slot.modulators[1] = {MOD_DEST_CUTOFF, 0x80, 0x00, 0xFF, 0xF0};
    VoiceModFilterStage stage = make_stage(slot);
    EXPECT_NEAR(stage.lfo(0).frequency, 24.1f, 1e-4);
    stage.note_on(69, 1.0f);
    float low = 1e9f, high = 0.0f, x_min = 1.0f, x_max = -1.0f, cutoff_max = 0.0f;
    for (int i = 0; i < 4800; ++i) {
        const ModulationFrame m = stage.tick_modulators();
        low = std::min(low, m.pitch_hz);
        high = std::max(high, m.pitch_hz);
        x_min = std::min(x_min, m.x);
        x_max = std::max(x_max, m.x);
        cutoff_max = std::max(cutoff_max, m.cutoff);
    }
    // Square at full amount: +-2 semitones.
    EXPECT_NEAR(high, 440.0f * std::exp2(2.0f / 12.0f), 0.05f);
    EXPECT_NEAR(low, 440.0f * std::exp2(-2.0f / 12.0f), 0.05f);
    EXPECT_NEAR(x_max, 0.35f, 0.01f);
    EXPECT_NEAR(x_min, -0.35f, 0.01f);
    EXPECT_NEAR(cutoff_max, 0.45f * 128.0f / 255.0f, 1e-4);

    // A destination outside 1..6 routes nowhere.
    slot.modulators[2] = {7, 0xFF, 3, 0xFF, 1};
    slot.modulators[3] = {0, 0xFF, 3, 0xFF, 1};
    slot.modulators[1] = {0x40, 0xFF, 0, 0, 0xF0};
    stage.apply_instrument_params(slot);
    for (int i = 0; i < 1000; ++i) {
        const ModulationFrame m = stage.tick_modulators();
        ASSERT_NEAR(m.pitch_hz, 440.0f, 1e-3);
        ASSERT_EQ(m.x + m.y + m.amplitude + m.cutoff + m.pan, 0.0f);
    }
}

TEST(StageModulation, RetriggeringLfoRestartsAtNoteOn) {
    InstrumentSlot slot = test::plain_instrument(0);
    slot.modulators[2] = {MOD_DEST_PAN, 0xFF, 2, 0x80, 1};  // saw, retrigger
    slot.modulators[3] = {MOD_DEST_Y, 0xFF, 2, 0x80, 0};    // saw, free-running
    VoiceModFilterStage stage = make_stage(slot);
    stage.note_on(60, 1.0f);
    for (int i = 0; i < 1234; ++i) stage.tick_modulators();
    stage.note_on(60, 1.0f);
    EXPECT_EQ(stage.lfo(0).phase, 0.0f);
    EXPECT_GT(stage.lfo(1).phase, 0.0f);
}

// Every frame's modulation as one frame at a time would give it, to the bit: each LFO's wave at its
// phase times its amount and its destination's scale, LFO1 then LFO2 then ENV2 into each destination.
TEST(StageModulation, EveryWaveAndDestinationMatchesTheFrameByFrameSums) {
    constexpr std::array<float, 7> SCALE = {0.0f, 0.5f, 0.45f, 2.0f, 0.35f, 0.5f, 0.4f};
    const auto wave = [](int shape, float phase) {
        switch (shape) {
            case 0:
                return sin2pi(phase);
            case 1:
                return 1.0f - 4.0f * std::fabs(phase - 0.5f);
            case 2:
                return 2.0f * phase - 1.0f;
            default:
                return phase < 0.5f ? 1.0f : -1.0f;
        }
    };
    for (int shape = 0; shape < 4; ++shape) {
        for (uint8_t dest = MOD_DEST_AMPLITUDE; dest <= MOD_DEST_PAN; ++dest) {
            SCOPED_TRACE(::testing::Message() << "shape " << shape << " destination " << int{dest});
            InstrumentSlot slot;  // ENV2 sweeps the cutoff
            slot.modulators[2] = {dest, 0xC7, static_cast<uint8_t>(shape), 0xE0, 0};
            slot.modulators[3] = {static_cast<uint8_t>(dest % 6 + 1), 0x5A, static_cast<uint8_t>(3 - shape),
                                  0x90, 0};
            VoiceModFilterStage stage = make_stage(slot);
            stage.note_on(57, 1.0f);
            for (int i = 0; i < 700; ++i) {
                const ModulationFrame m = stage.tick_modulators();
                std::array<float, 7> sums{};
                for (int l = 0; l < 2; ++l) {
                    const Lfo lfo = stage.lfo(l);
                    sums[lfo.destination] += wave(lfo.shape, lfo.phase) * lfo.amount * SCALE[lfo.destination];
                }
                sums[MOD_DEST_CUTOFF] += stage.envelope(1).level * (0x60 / 255.0f) * SCALE[MOD_DEST_CUTOFF];
                ASSERT_EQ(bits_of(m.env1_level), bits_of(stage.envelope(0).level));
                ASSERT_EQ(bits_of(m.amplitude), bits_of(sums[MOD_DEST_AMPLITUDE])) << i;
                ASSERT_EQ(bits_of(m.cutoff), bits_of(sums[MOD_DEST_CUTOFF])) << i;
                ASSERT_EQ(bits_of(m.x), bits_of(sums[MOD_DEST_X])) << i;
                ASSERT_EQ(bits_of(m.y), bits_of(sums[MOD_DEST_Y])) << i;
                ASSERT_EQ(bits_of(m.pan), bits_of(sums[MOD_DEST_PAN])) << i;
                const float semitones =
                    std::clamp(sums[MOD_DEST_PITCH] + 57.0f + stage.pitch_offsets(), 12.0f, 120.0f);
                ASSERT_EQ(bits_of(m.pitch_hz), bits_of(std::clamp(note_to_hz(semitones), 20.0f, 18000.0f)))
                    << i;
            }
        }
    }
}

// The stage works its modulation out a few frames ahead. A change between two frames (a CUT or RES
// override, a note off, new instrument settings) must count from the very next frame, wherever it
// falls among the frames worked out, and every frame's filter coefficients must be those the scalar
// path gives for that frame's cutoff, to the bit.
TEST(StageModulation, ChangesCountFromTheNextFrameAndCoefficientsMatchTheScalarPath) {
    const InstrumentSlot slot;  // the default instrument: ENV2 and LFO2 both sweep the cutoff
    InstrumentSlot pan_lfo = slot;
    pan_lfo.modulators[2] = {MOD_DEST_PAN, 0xFF, 3, 0x00, 0};  // square: +-0.4 on the pan
    for (int offset = 0; offset < 16; ++offset) {
        SCOPED_TRACE(offset);
        VoiceModFilterStage stage = make_stage(slot);
        stage.note_on(60, 1.0f);
        ModulationFrame m;
        const auto tick_and_check = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                m = stage.tick_modulators();
                SvfCoefficients scalar;
                scalar.update(stage.cutoff_hz(m.cutoff), stage.filter_q(), SR);
                const SvfCoefficients& c = stage.filter_coefficients();
                ASSERT_EQ(c.frequency, scalar.frequency);
                ASSERT_EQ(bits_of(c.a1), bits_of(scalar.a1));
                ASSERT_EQ(bits_of(c.a2), bits_of(scalar.a2));
                ASSERT_EQ(bits_of(c.a3), bits_of(scalar.a3));
                ASSERT_EQ(c.k, scalar.k);
            }
        };
        tick_and_check(100 + offset);
        const float swept = stage.filter_coefficients().frequency;

        TrackFxState fx;
        fx.cutoff = {true, 0.3f};
        fx.resonance = {true, 0.5f};
        stage.set_track_fx_state(fx);
        tick_and_check(1);
        EXPECT_LT(stage.filter_coefficients().frequency, swept);
        tick_and_check(offset);

        stage.note_off();
        const float level = stage.envelope(0).level;
        tick_and_check(1);
        EXPECT_EQ(stage.envelope(0).state, EnvelopeState::Release);
        EXPECT_EQ(stage.envelope(0).level, level - stage.envelope(0).steps.release);

        stage.apply_instrument_params(pan_lfo);
        tick_and_check(1);
        EXPECT_EQ(std::fabs(m.pan), 0.4f);
    }
}

}  // namespace
}  // namespace kilnmoth
