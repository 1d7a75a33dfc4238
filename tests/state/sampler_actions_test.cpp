/*
 * Checks two ways the model fills a sampler. For a microphone take it only queues start and finish
 * requests for the devices, and the slot, the instrument and the undo history change when the
 * finished take is handed back; an error text in its place changes none of them. Auto-slicing
 * changes the active instrument and phrase at once and queues commands, which a mirror of the
 * engine replays to show that both sides agree.
 */
#include <gtest/gtest.h>

#include "engine_mirror.h"
#include "model_test_helpers.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

// The model's side of a microphone take: it asks the shell's microphone to start and finish, and
// places the take it is handed (the microphone's side: tests/main/app_core_mic_test.cpp).
class MicRecording : public ::testing::Test {
  protected:
    MicRecording() {
        m.active_screen = ScreenId::Instrument;
        m.devices.mic.emplace();  // the shell has a microphone
    }
    TrackerModel m;
};

TEST_F(MicRecording, TheRecordActionAsksToStartThenToFinish) {
    m.project.instruments[0].param_b = 0x10;
    m.toggle_mic_recording();
    EXPECT_TRUE(m.mic_recording_since.has_value());
    EXPECT_EQ(m.activity_line,
              "RECORDING LIVE MIC... (SPEAK/PLAY NOW | [R] AGAIN: STOP, SAVE .WAV, INST 00 "
              "BECOMES A SAMPLER OF SLOT 03)");
    m.toggle_mic_recording();
    EXPECT_FALSE(m.mic_recording_since.has_value());
    // The same action gives both requests, in this order; the start time is set only between them.
    EXPECT_EQ(m.device_requests,
              (std::vector<DeviceRequest>{device_request::StartMicTake{}, device_request::FinishMicTake{}}));
    EXPECT_EQ(m.undo_history.undo_count(), 0u);  // nothing changes until the take comes back
}

TEST_F(MicRecording, ATakeFollowsTheSlotTheSamplerPlaysAsOneUndoStep) {
    m.active_instrument = 0x09;
    m.project.instruments[0x09].param_b = 0x45;
    const ProjectData before = m.project;
    // 4800 samples at 48 kHz are the 0.10 s in the message. Slot 4 is the high half of 0x45; the
    // low half comes back as 0, giving 0x40.
    m.place_mic_take(SampleSlotData::from_samples("mic_take_02.wav", "", std::vector<float>(4800, 0.5f)));
    EXPECT_EQ(m.sample_bank[4].name, "mic_take_02.wav");
    EXPECT_EQ(m.pending_uploads, std::vector<uint8_t>{4});
    EXPECT_EQ(m.project.instruments[0x09].param_b, 0x40);
    EXPECT_EQ(testing::last_command<cmd::SetInstrument>(m)->instrument, 0x09);
    EXPECT_EQ(m.activity_line,
              "SAVED samples/mic_take_02.wav (0.10s @ 48kHz) -> SLOT 04 | INST 09 WAS WAVE, "
              "SLOT 04 WAS [EMPTY] (CTRL+Z: UNDO)");
    // One undo takes back both the instrument change and the audio in the slot, which lies outside
    // the project data.
    m.undo();
    EXPECT_EQ(m.project, before);
    EXPECT_FALSE(m.sample_bank[4].used());
}

TEST_F(MicRecording, AFailedTakeReportsAndChangesNoSlot) {
    const InstrumentSlot before = m.project.instruments[0];
    m.place_mic_take(std::string("WAV WRITE ERR: samples"));
    EXPECT_EQ(m.status_line, "MIC REC ERR: WAV WRITE ERR: samples");
    EXPECT_EQ(m.activity_line, m.status_line);
    EXPECT_EQ(m.project.instruments[0], before);
    EXPECT_TRUE(m.pending_uploads.empty());
    EXPECT_EQ(m.undo_history.undo_count(), 0u);
}

TEST(MicRecordingWithoutDevices, DoesNothing) {
    TrackerModel m;
    m.toggle_mic_recording();
    EXPECT_EQ(m.activity_line, std::string(FRESH_ACTIVITY_LINE));
    EXPECT_FALSE(m.mic_recording_since.has_value());
    EXPECT_TRUE(m.device_requests.empty());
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
    // An effect already in step 4 must be gone afterwards: slicing replaces whole steps, not just
    // their notes.
    m.project.phrases[0x22][4].fx[0] = FxSlot{0x03, 0x10};
    // The mirror has to copy the project before slicing; made later it would match even if no
    // command was sent.
    testing::EngineMirror engine(m.project);
    m.auto_slice_sampler_to_phrase();

    EXPECT_EQ(inst.engine, ENGINE_SAMPLER);
    EXPECT_EQ(inst.param_a, 0x06);
    EXPECT_EQ(inst.param_b, 0x15);
    EXPECT_EQ(inst.param_c, 0xFF);
    EXPECT_EQ(inst.param_d, 0x33);
    EXPECT_EQ(inst.modulators[0], (ModulatorGroup{0x01, 0xFF, 0x00, 0x80, 0xE4}));
    // Step 0 plays note 0x30 and step 15 note 0x3F, one slice per step.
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
    // Back to WAVE, engine 0, so the comparison sees only what slicing might have changed.
    m.project.instruments[0].engine = 0;
    EXPECT_EQ(m.project, before);
    EXPECT_TRUE(m.pending_commands.empty());
}

}  // namespace
}  // namespace kilnmoth
