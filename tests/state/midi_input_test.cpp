#include <gtest/gtest.h>

#include "model_test_helpers.h"
#include "state/clock_follow_notes.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

using testing::last_command;

// Inbound MIDI as the shell hands it to the model (the router's side: tests/main/app_core_midi_test.cpp).
class MidiInput : public ::testing::Test {
  protected:
    TrackerModel m;
};

TEST_F(MidiInput, NotesFromTheKeyboardPlayTheActiveInstrumentOnTheActiveTrack) {
    m.active_track = 4;
    m.active_instrument = 0x0B;
    m.handle_inbound_midi_event(midi_in::NoteOn{0, 0x3C, 0x7F});
    m.handle_inbound_midi_event(midi_in::NoteOff{0, 0x3C});
    m.handle_inbound_midi_event(midi_in::NoteOff{1, 0x40});
    ASSERT_EQ(m.pending_commands.size(), 3u);
    const auto& on = std::get<cmd::NoteOn>(m.pending_commands[0]);
    EXPECT_EQ(on.track, 4);
    EXPECT_EQ(on.instrument, 0x0B);
    EXPECT_EQ(on.note, 0x3C);
    EXPECT_EQ(on.velocity, 127);
    EXPECT_EQ(std::get<cmd::NoteOff>(m.pending_commands[1]).track, 4);
    EXPECT_TRUE(std::holds_alternative<cmd::NoteOff>(m.pending_commands[2]));
    EXPECT_EQ(m.activity_line, "MIDI IN CH02 NOTE OFF: E-5 40");
}

TEST_F(MidiInput, NoteOnTextNamesChannelNoteVelocityAndInstrument) {
    m.active_instrument = 0x2A;
    m.handle_inbound_midi_event(midi_in::NoteOn{9, 0x45, 0x64});
    EXPECT_EQ(m.activity_line, "MIDI IN CH10 NOTE ON: A-5 45 VEL:64 -> INST 2A");
}

TEST_F(MidiInput, TheChannelSettingFiltersEveryKindOfEvent) {
    m.project.project_params[PARAM_MIDI_INPUT_CHANNEL] = 0x03;
    const std::string before = m.activity_line;
    m.handle_inbound_midi_event(midi_in::NoteOn{0, 0x3C, 0x40});       // channel 1
    m.handle_inbound_midi_event(midi_in::NoteOff{1, 0x3C});            // channel 2
    m.handle_inbound_midi_event(midi_in::ControlChange{3, 74, 0x40});  // channel 4
    EXPECT_TRUE(m.pending_commands.empty());
    EXPECT_EQ(m.activity_line, before);
    m.handle_inbound_midi_event(midi_in::NoteOn{2, 0x3C, 0x40});  // channel 3
    EXPECT_NE(last_command<cmd::NoteOn>(m), nullptr);

    for (uint8_t omni : {0x00, 0x01}) {
        m.project.project_params[PARAM_MIDI_INPUT_CHANNEL] = omni;
        m.pending_commands.clear();
        m.handle_inbound_midi_event(midi_in::NoteOn{15, 0x3C, 0x40});
        EXPECT_NE(last_command<cmd::NoteOn>(m), nullptr) << int{omni};
    }
}

TEST_F(MidiInput, OnThePhraseScreenNotesAreRecordedAndTheCursorWraps) {
    m.active_screen = ScreenId::Phrase;
    m.active_phrase = 0x12;
    m.active_instrument = 0x03;
    m.cursors[ScreenId::Phrase].row = 15;
    m.project.phrases[0x12][15].fx[1] = FxSlot{0x05, 0x40};
    m.handle_inbound_midi_event(midi_in::NoteOn{0, 0x30, 0x50});
    const PhraseStep& s = m.project.phrases[0x12][15];
    EXPECT_EQ(s, (PhraseStep{0x30, 0x50, 0x03, FxTriple{FxSlot{}, FxSlot{0x05, 0x40}, FxSlot{}}}));
    EXPECT_EQ(m.cursors[ScreenId::Phrase].row, 0u);
    ASSERT_NE(last_command<cmd::SetPhraseStep>(m), nullptr);
    EXPECT_EQ(last_command<cmd::SetPhraseStep>(m)->phrase, 0x12);
    EXPECT_EQ(last_command<cmd::SetPhraseStep>(m)->step, 15);
    EXPECT_EQ(last_command<cmd::SetPhraseStep>(m)->value, s);
    EXPECT_EQ(std::get<cmd::NoteOn>(m.pending_commands[0]).note, 0x30);
    EXPECT_EQ(m.activity_line, "MIDI IN CH01 REC STEP 0F: C-4 30 VEL:50 INST:03");
}

TEST_F(MidiInput, NotesTheEnginePlaysItselfQueueNoCommandAndAreRecordedFromItsReportWhilePlaying) {
    m.active_screen = ScreenId::Phrase;
    m.active_phrase = 0x12;
    m.active_instrument = 0x03;
    m.cursors[ScreenId::Phrase].row = 4;
    m.handle_inbound_midi_event(midi_in::NoteOn{0, 0x3C, 0x7F}, true);
    m.handle_inbound_midi_event(midi_in::NoteOff{0, 0x3C}, true);
    // Stopped: still recorded under the cursor, but the engine sounded the note already.
    EXPECT_EQ(m.project.phrases[0x12][4].note, 0x3C);
    EXPECT_EQ(last_command<cmd::NoteOn>(m), nullptr);
    EXPECT_EQ(last_command<cmd::NoteOff>(m), nullptr);
    EXPECT_EQ(m.cursors[ScreenId::Phrase].row, 5u);

    // Playing: the UI's copy records nothing; the engine's report names the step, in the phrase the
    // live track played (here the next phrase of the chain), velocity as played.
    m.playing = true;
    m.pending_commands.clear();
    m.handle_inbound_midi_event(midi_in::NoteOn{0, 0x40, 0x21}, true);
    EXPECT_FALSE(m.project.phrases[0x12][5].note.has_value());
    EXPECT_TRUE(m.pending_commands.empty());
    m.record_played_input_note(RecordedInputNote{0x40, 0x21, 0x13, 0});
    EXPECT_EQ(m.project.phrases[0x13][0], (PhraseStep{0x40, 0x21, 0x03, {}}));
    ASSERT_NE(last_command<cmd::SetPhraseStep>(m), nullptr);
    EXPECT_EQ(last_command<cmd::SetPhraseStep>(m)->phrase, 0x13);
    EXPECT_EQ(m.cursors[ScreenId::Phrase].row, 5u);
    // Away from the Phrase screen nothing is recorded.
    m.active_screen = ScreenId::Song;
    m.record_played_input_note(RecordedInputNote{0x41, 0x22, 0x13, 1});
    EXPECT_FALSE(m.project.phrases[0x13][1].note.has_value());
}

// The newest clock source command queued.
const cmd::SetClockSource* clock_source_sent(const TrackerModel& m) {
    for (auto c = m.pending_commands.rbegin(); c != m.pending_commands.rend(); ++c)
        if (const auto* s = std::get_if<cmd::SetClockSource>(&*c)) return s;
    return nullptr;
}

TEST_F(MidiInput, TheClockSourceRowTogglesFollowingTheMidiInputsClockAndUndoes) {
    m.active_screen = ScreenId::Project;
    m.cursors[ScreenId::Project].row = PROJECT_ROW_CLOCK_SOURCE;
    m.tap_edit();
    EXPECT_EQ(m.project.clock_source, ClockSource::MidiIn);
    ASSERT_NE(clock_source_sent(m), nullptr);
    EXPECT_TRUE(clock_source_sent(m)->follow_midi_in);
    m.edit_step(-1);
    EXPECT_EQ(m.project.clock_source, ClockSource::Internal);
    EXPECT_FALSE(clock_source_sent(m)->follow_midi_in);
    m.undo();
    EXPECT_EQ(m.project.clock_source, ClockSource::MidiIn);
    EXPECT_TRUE(clock_source_sent(m)->follow_midi_in);
    m.clear_cell();
    EXPECT_EQ(m.project.clock_source, ClockSource::Internal);
}

TEST_F(MidiInput, FollowingTheMidiClockPlayWaitsForTheSendersStartAndTempoEditsAreKeptUnplayed) {
    m.project.clock_source = ClockSource::MidiIn;
    m.pending_commands.clear();
    // The sender's clock is stopped: Play starts nothing and says why.
    m.toggle_transport();
    EXPECT_FALSE(m.playing);
    EXPECT_EQ(last_command<cmd::Transport>(m), nullptr);
    EXPECT_EQ(m.activity_line, CLOCK_WAITING_FOR_START);
    // Its clock runs: Play joins it, Stop stops.
    m.telemetry.clock_running = true;
    m.toggle_transport();
    ASSERT_NE(last_command<cmd::Transport>(m), nullptr);
    EXPECT_TRUE(last_command<cmd::Transport>(m)->playing);
    m.toggle_transport();
    EXPECT_FALSE(m.playing);
    EXPECT_FALSE(last_command<cmd::Transport>(m)->playing);

    // The song's tempo is still edited and kept, with a note that the sender's tempo plays.
    m.active_screen = ScreenId::Project;
    m.cursors[ScreenId::Project].row = PARAM_TEMPO_INTEGER;
    const uint8_t before = m.project.project_params[PARAM_TEMPO_INTEGER];
    m.edit_step(+1);
    EXPECT_EQ(m.project.project_params[PARAM_TEMPO_INTEGER], before + 1);
    EXPECT_EQ(m.activity_line, CLOCK_TEMPO_NOT_PLAYED);
    // The groove stays the song's to set, without the note.
    m.activity_line = "";
    m.cursors[ScreenId::Project].row = PARAM_GROOVE_EVEN;
    m.edit_step(+1);
    EXPECT_NE(m.activity_line, CLOCK_TEMPO_NOT_PLAYED);
}

TEST_F(MidiInput, ControllersEditTheActiveInstrument) {
    m.active_instrument = 0x06;
    struct Case {
        uint8_t controller, value;
        uint8_t InstrumentSlot::*field;
        uint8_t expected;
    };
    for (const Case& c :
         {Case{74, 0x40, &InstrumentSlot::cutoff, 0x80}, Case{1, 0x7F, &InstrumentSlot::param_c, 0xFE},
          Case{10, 0x00, &InstrumentSlot::pan, 0x00}, Case{71, 0x81, &InstrumentSlot::resonance, 0xFF}}) {
        m.pending_commands.clear();
        m.handle_inbound_midi_event(midi_in::ControlChange{0, c.controller, c.value});
        EXPECT_EQ(m.project.instruments[0x06].*c.field, c.expected) << int{c.controller};
        ASSERT_NE(last_command<cmd::SetInstrument>(m), nullptr);
        EXPECT_EQ(last_command<cmd::SetInstrument>(m)->value, m.project.instruments[0x06]);
    }
    // Any other controller changes nothing but still sends the instrument.
    const InstrumentSlot before = m.project.instruments[0x06];
    m.pending_commands.clear();
    m.handle_inbound_midi_event(midi_in::ControlChange{0, 7, 0x10});
    EXPECT_EQ(m.project.instruments[0x06], before);
    EXPECT_EQ(last_command<cmd::SetInstrument>(m)->instrument, 0x06);
}

// The model asks the shell's router for each simulated note (on the input channel setting, omni
// on channel 1), and for the next output port from the MIDI channel row; without MIDI it asks nothing.
TEST_F(MidiInput, VirtualNotesAndTheOutputPortAreAskedOfTheRouter) {
    using device_request::CycleMidiOutput;
    using device_request::VirtualMidiNote;
    m.trigger_virtual_midi_input();
    m.active_screen = ScreenId::Project;
    m.cursors[ScreenId::Project].row = PROJECT_ROW_MIDI_CHANNEL;
    m.tap_edit();
    EXPECT_TRUE(m.device_requests.empty());
    EXPECT_NE(last_command<cmd::SetTempo>(m), nullptr);  // the row syncs like a value row

    m.devices.midi.emplace();
    m.pending_commands.clear();
    m.tap_edit();
    EXPECT_NE(last_command<cmd::SetTempo>(m), nullptr);
    for (uint8_t setting : {0x00, 0x01, 0x03, 0x10, 0x40}) {
        m.project.project_params[PARAM_MIDI_INPUT_CHANNEL] = setting;
        m.trigger_virtual_midi_input();
    }
    EXPECT_EQ(m.device_requests,
              (std::vector<DeviceRequest>{CycleMidiOutput{}, VirtualMidiNote{0}, VirtualMidiNote{0},
                                          VirtualMidiNote{2}, VirtualMidiNote{15}, VirtualMidiNote{15}}));
}

}  // namespace
}  // namespace kilnmoth
