#include <gtest/gtest.h>

#include <filesystem>

#include "engine_mirror.h"
#include "model_test_helpers.h"
#include "sampler/mic_capture_manager.h"
#include "state/tracker_model.h"
#include "temp_working_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

// A model whose microphone has no audio library behind it: takes are filled synthetically.
class MicRecording : public testing::TempWorkingDirTest {
  protected:
    MicRecording() : m(open_model_services({})) { m.active_screen = ScreenId::Instrument; }
    TrackerModel m;
};

TEST_F(MicRecording, ATakeLandsInSlot3WhenTheSlotWouldBeABuiltInLoop) {
    m.project.instruments[0].param_b = 0x10;
    const std::string engine_before(ENGINE_NAMES[m.project.instruments[0].engine % NUM_ENGINES]);
    m.toggle_mic_recording();
    EXPECT_TRUE(m.services.mic_capture->recording());
    EXPECT_EQ(m.activity_line,
              "RECORDING LIVE MIC... (SPEAK/PLAY NOW | [R] AGAIN: STOP, SAVE .WAV, INST 00 "
              "BECOMES A SAMPLER OF SLOT 03)");

    m.toggle_mic_recording();
    EXPECT_FALSE(m.services.mic_capture->recording());
    const SampleSlotData& slot = m.sample_bank[3];
    ASSERT_TRUE(slot.used());
    EXPECT_TRUE(fs::exists(fs::path("samples") / slot.name));
    EXPECT_EQ(m.pending_uploads, std::vector<uint8_t>{3});

    const InstrumentSlot& inst = m.project.instruments[0];
    EXPECT_EQ(inst.engine, ENGINE_SAMPLER);
    EXPECT_EQ(inst.param_a, 0x00);
    EXPECT_EQ(inst.param_b, 0x30);
    EXPECT_EQ(inst.param_c, 0xFF);
    EXPECT_EQ(inst.param_d, 0x80);
    EXPECT_EQ(inst.modulators[0], (ModulatorGroup{0x01, 0xFF, 0x00, 0x80, 0xE4}));
    ASSERT_NE(testing::last_command<cmd::SetInstrument>(m), nullptr);
    EXPECT_EQ(testing::last_command<cmd::SetInstrument>(m)->value, inst);

    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(slot.samples.size()) / 48000.0);
    EXPECT_EQ(m.activity_line, "SAVED samples/" + slot.name + " (" + seconds +
                                   "s @ 48kHz) -> SLOT 03 | INST 00 WAS " + engine_before +
                                   ", SLOT 03 WAS [EMPTY] (CTRL+Z: UNDO)");
}

TEST_F(MicRecording, ATakeFollowsTheSlotTheSamplerPlays) {
    m.active_instrument = 0x09;
    m.project.instruments[0x09].param_b = 0x45;
    m.toggle_mic_recording();
    m.toggle_mic_recording();
    EXPECT_TRUE(m.sample_bank[4].used());
    EXPECT_EQ(m.project.instruments[0x09].param_b, 0x40);
    EXPECT_EQ(testing::last_command<cmd::SetInstrument>(m)->instrument, 0x09);
}

// The header's status shows the error on every screen; the slot keeps the sample it had.
TEST_F(MicRecording, AFailedFinishReportsAndChangesNoSlot) {
    write_text("samples", "a file where the sample folder should be");
    const InstrumentSlot before = m.project.instruments[0];
    m.sample_bank[3] = SampleSlotData::from_samples("earlier.wav", "", std::vector<float>(64, 0.5f));
    m.toggle_mic_recording();
    m.toggle_mic_recording();
    EXPECT_EQ(m.status_line.rfind("MIC REC ERR: ", 0), 0u) << m.status_line;
    EXPECT_EQ(m.activity_line, m.status_line);
    EXPECT_EQ(m.project.instruments[0], before);
    EXPECT_EQ(m.sample_bank[3].name, "earlier.wav");
    EXPECT_EQ(m.sample_bank[3].samples.size(), 64u);
    EXPECT_TRUE(m.pending_uploads.empty());
}

TEST(MicRecordingWithoutDevices, DoesNothing) {
    TrackerModel m;
    m.toggle_mic_recording();
    EXPECT_EQ(m.activity_line, std::string(FRESH_ACTIVITY_LINE));
}

TEST(AutoSlice, SlicesTheSamplersSlotAcrossTheActivePhrase) {
    TrackerModel m;
    m.active_instrument = 0x0D;
    m.active_phrase = 0x22;
    InstrumentSlot& inst = m.project.instruments[0x0D];
    inst.engine = 4 + 7;  // any engine byte that reduces to the sampler
    inst.param_b = 0x15;
    inst.param_d = 0x33;
    m.sample_bank[1].name = "amen_chop_16.wav";
    m.project.phrases[0x22][4].fx[0] = FxSlot{0x03, 0x10};
    testing::EngineMirror engine(m.project);
    m.auto_slice_sampler_to_phrase();

    EXPECT_EQ(inst.engine, ENGINE_SAMPLER);
    EXPECT_EQ(inst.param_a, 0x06);
    EXPECT_EQ(inst.param_b, 0x15);
    EXPECT_EQ(inst.param_c, 0xFF);
    EXPECT_EQ(inst.param_d, 0x33);
    EXPECT_EQ(inst.modulators[0], (ModulatorGroup{0x01, 0xFF, 0x00, 0x80, 0xE4}));
    for (uint8_t s = 0; s < 16; ++s) {
        EXPECT_EQ(m.project.phrases[0x22][s],
                  (PhraseStep{static_cast<uint8_t>(0x30 + s), 0x74, 0x0D, FxTriple{}}));
    }
    engine.take(m.pending_commands);  // the engine plays the sliced instrument and phrase
    engine.expect_matches(m.project);
    EXPECT_EQ(m.activity_line, "AUTO-SLICED [amen_chop_16.wav] ACROSS PHRASE 22 (16 SLICES)");
}

TEST(AutoSlice, DoesNothingOnOtherEngines) {
    TrackerModel m;
    const ProjectData before = m.project;
    m.auto_slice_sampler_to_phrase();  // WAVE
    m.project.instruments[0].engine = ENGINE_DRUM;
    m.auto_slice_sampler_to_phrase();
    m.project.instruments[0].engine = 0;
    EXPECT_EQ(m.project, before);
    EXPECT_TRUE(m.pending_commands.empty());
}

}  // namespace
}  // namespace kilnmoth
