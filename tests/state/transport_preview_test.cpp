/*
 * Checks transport toggling, instrument previews and the per-pass visuals by calling the model and
 * reading what it queued in pending_commands. A preview test sets the screen, cursor and project
 * data, then triggers with 0 or 1. On the Instrument screen, 1 steps through slices or drum pads
 * using the shared preview_slice_index. Commands pile up across triggers, so a test that expects
 * exactly one clears the queue in between.
 */
#include <gtest/gtest.h>

#include "model_test_helpers.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

using testing::last_command;
using testing::model_on;

TEST(Transport, PlaysFromTheSongCursorRowAndStopsOnTheSecondToggle) {
    TrackerModel m;
    m.cursors[ScreenId::Song].row = 5;
    m.toggle_transport();
    EXPECT_TRUE(m.playing);
    ASSERT_NE(last_command<cmd::Transport>(m), nullptr);
    EXPECT_EQ(last_command<cmd::Transport>(m)->start_row, 5);
    EXPECT_TRUE(last_command<cmd::Transport>(m)->playing);
    m.toggle_transport();
    EXPECT_FALSE(m.playing);
    EXPECT_FALSE(last_command<cmd::Transport>(m)->playing);
    // Stopping queues a command of its own and does not take back the start.
    EXPECT_EQ(m.pending_commands.size(), 2u);
}

// Returns a copy of the queued note. If there is none, the 0xEE fields make the caller's
// comparisons fail instead of dereferencing null, since EXPECT_EQ does not stop the test.
cmd::NoteOn only_note_on(const TrackerModel& m) {
    EXPECT_EQ(m.pending_commands.size(), 1u);
    const auto* on = last_command<cmd::NoteOn>(m);
    return on ? *on : cmd::NoteOn{0xEE, 0xEE, 0xEE, 0xEE};
}

TEST(Preview, OnSongFindsTheFirstInstrumentOfTheChainsFirstPhrase) {
    TrackerModel m = model_on(ScreenId::Song);
    m.cursors[ScreenId::Song].row = 2;
    m.cursors[ScreenId::Song].col = 3;
    // The lookup runs from song cell [2][3] to chain 21, to phrase 44 in its first row, then down
    // the steps. Step 3 comes before step 9, so instrument 07 wins over 09.
    m.project.song_chains[2][3] = 0x21;
    m.project.chains[0x21][0].phrase = 0x44;
    m.project.phrases[0x44][3].instrument = 0x07;
    m.project.phrases[0x44][9].instrument = 0x09;
    m.trigger_instrument_preview(0);
    EXPECT_EQ(m.active_instrument, 0x07);
    EXPECT_EQ(m.active_track, 3u);
    EXPECT_EQ(m.cursors[ScreenId::Mixer].col, 3u);
    const cmd::NoteOn on = only_note_on(m);
    EXPECT_EQ(on.track, 3);
    EXPECT_EQ(on.instrument, 0x07);
    // No step has a note here, so the default 0x3C is played: 60 is 5 * 12 + 0, shown as C-5.
    EXPECT_EQ(on.note, 0x3C);
    EXPECT_EQ(on.velocity, 120);
    EXPECT_EQ(m.activity_line, "PREVIEWING INST 07 (WAVE) NOTE C-5 3C");
}

TEST(Preview, OnAnEmptySongCellKeepsTheInstrument) {
    TrackerModel m = model_on(ScreenId::Song);
    m.active_instrument = 0x12;
    m.trigger_instrument_preview(0);
    EXPECT_EQ(m.active_instrument, 0x12);
    EXPECT_EQ(only_note_on(m).instrument, 0x12);
}

TEST(Preview, PhraseStepPlaysItsNoteAndInstrumentButANoteOffPlaysC5) {
    TrackerModel m = model_on(ScreenId::Phrase);
    m.active_phrase = 0x03;
    m.cursors[ScreenId::Phrase].row = 4;
    m.active_instrument = 0x01;
    m.project.instruments[0x22].engine = 1;  // FM
    m.project.phrases[0x03][4] = PhraseStep{0x45, 0x40, 0x22, FxTriple{}};
    m.trigger_instrument_preview(0);
    cmd::NoteOn on = only_note_on(m);
    EXPECT_EQ(on.instrument, 0x22);
    EXPECT_EQ(on.note, 0x45);
    // The step's instrument 22 sounds, but the active one stays 01, unlike on the Song screen,
    // where the preview selects what it finds.
    EXPECT_EQ(m.active_instrument, 0x01);
    EXPECT_EQ(m.activity_line, "PREVIEWING INST 22 (FM) NOTE A-5 45");

    m.pending_commands.clear();
    m.project.phrases[0x03][4].note = 0x80;
    m.trigger_instrument_preview(0);
    EXPECT_EQ(only_note_on(m).note, 0x3C);
}

TEST(Preview, SliceModeOnASamplerWalksSlicesAndWraps) {
    TrackerModel m = model_on(ScreenId::Instrument);
    m.active_instrument = 0x02;
    m.project.instruments[0x02].engine = 4;
    m.project.instruments[0x02].param_b = 0x25;  // slot 2
    m.sample_bank[2].name = "chord_stab.wav";
    for (uint8_t i = 0; i < 5; ++i) {
        m.pending_commands.clear();
        m.trigger_instrument_preview(1);
        // The five calls send 0x30 to 0x34. The message names the slice just played, 04, while the
        // index already points to the next, 5.
        EXPECT_EQ(only_note_on(m).note, 0x30 + i);
    }
    EXPECT_EQ(m.activity_line, "PREVIEWING SLICE 04/0F OF [chord_stab.wav] (INST 02)");
    EXPECT_EQ(m.preview_slice_index, 5);

    // The last of 16 slices: 0x30 + 15 gives note 0x3F, and the index wraps to 0.
    m.preview_slice_index = 15;
    m.trigger_instrument_preview(1);
    EXPECT_EQ(last_command<cmd::NoteOn>(m)->note, 0x3F);
    EXPECT_EQ(m.preview_slice_index, 0);

    m.trigger_instrument_preview(0);
    // Note 0x78 lies outside the slice notes 0x30 to 0x3F and stands for the whole file.
    EXPECT_EQ(last_command<cmd::NoteOn>(m)->note, 0x78);
    EXPECT_EQ(m.activity_line,
              "PREVIEWING FULL .WAV [chord_stab.wav] (INST 02) \u2014 PRESS [O] TO AUDITION SLICES");
}

TEST(Preview, DrumKitPlaysTheSelectedPadOrCyclesPadsAndFlashesThem) {
    TrackerModel m = model_on(ScreenId::Instrument);
    m.active_track = 6;
    m.active_instrument = 0x05;
    m.project.instruments[0x05].engine = 6;
    m.selected_pad = 9;
    m.trigger_instrument_preview(0);
    cmd::NoteOn on = only_note_on(m);
    EXPECT_EQ(on.track, 6);
    EXPECT_EQ(on.note, 9);
    EXPECT_EQ(m.pad_flash[9], 1.0f);
    EXPECT_EQ(m.instrument_message, "PREVIEWING PAD 09 [COWBELL] (INST 05)");

    // Pad cycling shares the slice index and moves the selected pad along.
    m.preview_slice_index = 3;
    // From index 3 the two calls strike pads 3 and 4, overriding the selected pad 9, and leave the
    // index at 5.
    m.trigger_instrument_preview(1);
    m.trigger_instrument_preview(1);
    EXPECT_EQ(last_command<cmd::NoteOn>(m)->note, 4);
    EXPECT_EQ(m.selected_pad, 4);
    EXPECT_EQ(m.preview_slice_index, 5);
    EXPECT_EQ(m.instrument_message, "PREVIEWING PAD 04 [CLAP] (INST 05)");
}

TEST(Preview, DrumNoteFromAPhraseStrikesItsPad) {
    TrackerModel m = model_on(ScreenId::Phrase);
    m.project.instruments[0x03].engine = 6;
    m.project.phrases[0][0] = PhraseStep{0x3C, std::nullopt, 0x03, FxTriple{}};
    m.trigger_instrument_preview(0);
    // The note goes out as written in the phrase, while the selection and the message use pad 0C.
    EXPECT_EQ(only_note_on(m).note, 0x3C);
    EXPECT_EQ(m.selected_pad, 0x0C);
    EXPECT_EQ(m.instrument_message, "PREVIEWING PAD 0C [SHAKER] (INST 03)");
}

TEST(Visuals, PadFlashesDecayPerPassAndTheSplashEndsAfter5100Ms) {
    TrackerModel m;
    m.pad_flash[2] = 1.0f;
    const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    // Both calls pass the same time, so the decay depends on the number of calls and not on
    // elapsed time: 1.0 becomes 0.88, then 0.7744.
    m.tick_ui_visuals(t0);
    m.tick_ui_visuals(t0);
    EXPECT_FLOAT_EQ(m.pad_flash[2], 0.88f * 0.88f);
    EXPECT_EQ(m.pad_flash[3], 0.0f);

    // Without a start time (no window yet) the splash stays.
    m.tick_ui_visuals(t0 + std::chrono::seconds(60));
    EXPECT_TRUE(m.splash_visible);

    m.splash_started = t0;
    m.tick_ui_visuals(t0 + std::chrono::milliseconds(5099));
    EXPECT_TRUE(m.splash_visible);
    m.tick_ui_visuals(t0 + std::chrono::milliseconds(5100));
    EXPECT_FALSE(m.splash_visible);
    // The start time is dropped together with the splash.
    EXPECT_FALSE(m.splash_started.has_value());
}

}  // namespace
}  // namespace kilnmoth
