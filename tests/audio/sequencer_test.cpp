// The sequencer measured in samples: when steps start, which positions the tracks move to, and what
// reaches the voices and the MIDI-out ring.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio/effect_commands.h"
#include "audio/sequencer.h"
#include "recording_sequencer_outputs.h"

namespace kilnmoth {
namespace {

using test::RecordingOutputs;
using test::SeqEvent;

// Drives a real Sequencer at 48000 Hz, one sample frame at a time, with its output going to the
// recorder. Song data is written straight into the sequencer's own project.
class SequencerTest : public ::testing::Test {
  protected:
    // Must be declared before seq: the sequencer is constructed with a reference to it, and
    // members are built in declaration order and destroyed in reverse.
    RecordingOutputs out;
    std::unique_ptr<Sequencer> seq = std::make_unique<Sequencer>(48000.0, out);

    EngineProject& project() { return seq->project(); }
    // The counter rises after the clock advance, so events from the first advance carry frame 0.
    // Swapping the two lines would shift all expected frames by one.
    void frame() {
        seq->advance_clock();
        ++out.frame;
    }
    void frames(long n) {
        for (long i = 0; i < n; ++i) frame();
    }
    // Play, as the engine applies it: the command and the clock advance of the same frame.
    void start(uint8_t row = 0) {
        // Frame 0, and with it step 0, has already been processed when this returns. A following
        // frames(1000) therefore covers frames 1 to 1000 and includes the tick that falls on frame
        // 1000.
        seq->transport({row, true});
        frame();
    }
    // The command takes the two groove lengths first and the BPM last, unlike this helper.
    void tempo(float bpm, uint8_t even, uint8_t odd) { seq->set_tempo({even, odd, bpm}); }
    // Runs frames up to and including the next step boundary.
    void next_step() {
        // The loop ends after the frame in which the count changed, so the new step has already
        // reached the voices. It needs a running transport: a count that stands still would keep
        // it looping forever.
        const uint64_t s = seq->step_count();
        while (seq->step_count() == s) frame();
    }
    // Since start() has played step 0, steps(15) ends on step 15.
    void steps(int n) {
        for (int i = 0; i < n; ++i) next_step();
    }
    // Every step of `phrase` holds `note`.
    void fill_notes(uint8_t phrase, uint8_t note) {
        for (PhraseStep& s : project().phrases[phrase]) s.note = note;
    }
    void place(uint8_t row, uint8_t track, uint8_t chain) { project().song[row][track] = chain; }
    void chain_row(uint8_t chain, uint8_t row, uint8_t phrase, int8_t transpose = 0) {
        project().chains[chain][row] = ChainRow{phrase, transpose};
    }
    // The value is the raw effect byte, written in hex in the tests as it reads in a phrase.
    FxSlot fx(FxCommand c, uint8_t v) { return FxSlot{static_cast<uint8_t>(c), v}; }
    const TrackPlayState& pos(int t) { return seq->track(t).play; }
};

struct StepTimingCase {
    float bpm;
    uint8_t groove_even, groove_odd;
    long even_step_samples, odd_step_samples;
};

// SequencerTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class StepTimingTest : public SequencerTest, public ::testing::WithParamInterface<StepTimingCase> {};

TEST_P(StepTimingTest, StepsStartOnTheSampleTheTempoAndGrooveGive) {
    const StepTimingCase c = GetParam();
    place(0, 0, 0);
    chain_row(0, 0, 0);
    fill_notes(0, 60);
    tempo(c.bpm, c.groove_even, c.groove_odd);
    start();
    // 96000 frames are enough for the slowest cases, whose steps average 6000 samples, to give
    // well over the eight notes required below.
    frames(12 * 8000);
    const auto notes = out.of(SeqEvent::NoteOn, 0);
    ASSERT_GE(notes.size(), 8u);
    EXPECT_EQ(notes[0].frame, 0);
    // Chain 0 has one row, so phrase 0 repeats. Its 16 steps are an even number, which keeps the
    // parity of k equal to the parity of the step across the repeat.
    for (size_t k = 0; k + 1 < notes.size(); ++k) {  // from the first step after Start
        const long expected = (k % 2 == 0) ? c.even_step_samples : c.odd_step_samples;
        EXPECT_EQ(notes[k + 1].frame - notes[k].frame, expected) << "step " << k;
    }
}

// A tick lasts 48000 * 60 / (BPM * 24) = 120000 / BPM samples: 1000 at 120 BPM and 400 at 300.
// Tempo is held to 30..300, so 400 BPM gives 6 * 400 = 2400 samples a step, and a groove of 0
// counts as one tick.
INSTANTIATE_TEST_SUITE_P(Tempi, StepTimingTest,
                         ::testing::Values(StepTimingCase{120.0f, 6, 6, 6000, 6000},  // 1000-sample ticks
                                           StepTimingCase{300.0f, 1, 1, 400, 400},
                                           StepTimingCase{10.0f, 0, 0, 4000, 4000},   // 30 BPM, 1 tick
                                           StepTimingCase{120.0f, 8, 4, 8000, 4000},  // swing
                                           StepTimingCase{400.0f, 6, 6, 2400, 2400}));

TEST_F(SequencerTest, FractionalTicksPutEveryStepOnItsComputedSampleFromStart) {
    // 133 BPM: 902.26 samples per tick. Step k starts on the first frame at or after 6k ticks.
    place(0, 0, 0);
    chain_row(0, 0, 0);
    fill_notes(0, 60);
    tempo(133.0f, 6, 6);
    start();
    frames(90000);
    const auto notes = out.of(SeqEvent::NoteOn, 0);
    ASSERT_GE(notes.size(), 16u);
    const double samples_per_tick = 48000.0 * 60.0 / (133.0 * 24.0);
    // Each step is measured from the start, not from the step before, so rounding cannot add up.
    // Steps 1, 2 and 3 fall at 5413.53, 10827.07 and 16240.60, hence on frames 5414, 10828 and
    // 16241, with gaps of 5414, 5414 and 5413.
    for (size_t k = 0; k < notes.size(); ++k) {
        EXPECT_EQ(notes[k].frame, static_cast<long>(std::ceil(6.0 * k * samples_per_tick))) << "step " << k;
    }
}

TEST_F(SequencerTest, MidiClockStartAndStopFollowTheTransport) {
    start();
    // Together with start() this covers frames 0 to 48000. The 48 clocks fall on 1000, 2000 and so
    // on up to 48000; frame 0 sends Start but no clock.
    frames(48000);  // one second at 120 BPM: 48 ticks
    seq->transport({0, false});
    frames(5000);  // stopped: no more clocks
    int clocks = 0, starts = 0, stops = 0;
    for (const SeqEvent& e : out.of(SeqEvent::Midi)) {
        clocks += e.midi.status == MIDI_TIMING_CLOCK;
        starts += e.midi.status == MIDI_START;
        stops += e.midi.status == MIDI_STOP;
    }
    EXPECT_EQ(clocks, 48);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(seq->tick_count(), 48u);
    EXPECT_EQ(out.of(SeqEvent::NoteOff).size(), 16u);  // stop releases every voice
    EXPECT_FALSE(pos(0).playing);
}

TEST_F(SequencerTest, ChainPlaysItsRowsUntilTheFirstEmptyOneThenTheNextSongRow) {
    place(0, 0, 1);
    place(1, 0, 2);
    chain_row(1, 0, 10);
    chain_row(1, 1, 11);  // row 2 empty
    chain_row(2, 0, 12);
    // One tick a step at 300 BPM makes a step 400 frames, which keeps runs over several phrases
    // short.
    tempo(300.0f, 1, 1);
    start();
    EXPECT_EQ(pos(0).phrase, OptByte{10});
    steps(15);
    EXPECT_EQ(pos(0).step, 15);
    next_step();
    EXPECT_EQ(pos(0).chain_row, 1);
    EXPECT_EQ(pos(0).phrase, OptByte{11});
    EXPECT_EQ(pos(0).step, 0);
    // Chain 1 ends at its empty row 2, so the 16 steps of phrase 11 lead on to song row 1.
    steps(16);
    EXPECT_EQ(pos(0).song_row, 1);
    EXPECT_EQ(pos(0).chain, OptByte{2});
    EXPECT_EQ(pos(0).phrase, OptByte{12});
    steps(16);
    EXPECT_EQ(pos(0).song_row, 0);  // row 2 of the column is empty: back to the first used row
}

TEST_F(SequencerTest, SongColumnLoopsOverItsUsedRowsAndAnEmptyStartRowJumpsToThem) {
    place(3, 0, 1);
    place(4, 0, 2);
    chain_row(1, 0, 1);
    chain_row(2, 0, 2);
    tempo(300.0f, 1, 1);
    // Row 10 is empty in this column, so step 0 passes there in silence.
    start(10);
    EXPECT_EQ(pos(0).song_row, 10);
    EXPECT_FALSE(pos(0).chain.has_value());
    next_step();
    EXPECT_EQ(pos(0).song_row, 3);
    // The jump to row 3 enters at step 1, not 0: the track stays in step with the others and loses
    // only the first step of that phrase.
    EXPECT_EQ(pos(0).step, 1);
    std::vector<int> rows;
    for (int i = 0; i < 4; ++i) {
        steps(16);
        rows.push_back(pos(0).song_row);
    }
    EXPECT_EQ(rows, (std::vector<int>{4, 3, 4, 3}));
}

TEST_F(SequencerTest, HopJumpsToItsStepInTheNextChainRowOrSongRow) {
    place(0, 0, 0);
    place(1, 0, 1);
    chain_row(0, 0, 0);
    chain_row(0, 1, 1);
    chain_row(1, 0, 2);
    // Only the low digit selects the step, so 0x14 and 0x04 both land on step 4.
    project().phrases[0][7].fx[0] = fx(FxCommand::Hop, 0x14);  // HOP 14: step 4
    project().phrases[1][7].fx[0] = fx(FxCommand::Hop, 0x04);
    tempo(300.0f, 1, 1);
    start();
    // Step 7 still plays in full. The hop replaces the move to step 8, so the eighth boundary
    // lands in the next chain row.
    steps(8);
    EXPECT_EQ(pos(0).chain_row, 1);
    EXPECT_EQ(pos(0).phrase, OptByte{1});
    EXPECT_EQ(pos(0).step, 4);
    steps(4);  // steps 5, 6, 7 then the hop: chain 0 has no row 2
    EXPECT_EQ(pos(0).song_row, 1);
    EXPECT_EQ(pos(0).phrase, OptByte{2});
    EXPECT_EQ(pos(0).step, 4);
}

TEST_F(SequencerTest, StepsPlayTransposedNotesWithTheirVelocityAndNoteOffsRelease) {
    place(0, 0, 0);
    chain_row(0, 0, 0, -5);
    // The fields are note, velocity, instrument and effect slots. With the chain's transpose of
    // -5, note 60 sounds as 55 and velocity 127 becomes 1.0.
    project().phrases[0][0] = PhraseStep{60, 127, {}, {}};
    // 2 - 5 would be -3, which is held at 0. The empty velocity plays as 100 of 127.
    project().phrases[0][1] = PhraseStep{2, {}, {}, {}};
    // 0x80 in the note column is a note-off, not a pitch.
    project().phrases[0][2] = PhraseStep{0x80, {}, {}, {}};
    tempo(300.0f, 1, 1);
    start();
    steps(2);
    const auto on = out.of(SeqEvent::NoteOn, 0);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_FLOAT_EQ(on[0].note, 55.0f);
    EXPECT_FLOAT_EQ(on[0].velocity, 1.0f);
    EXPECT_FLOAT_EQ(on[1].note, 0.0f);  // clamped at 0
    EXPECT_FLOAT_EQ(on[1].velocity, 100.0f / 127.0f);
    ASSERT_EQ(out.of(SeqEvent::NoteOff, 0).size(), 1u);
    EXPECT_EQ(out.of(SeqEvent::NoteOff, 0)[0].frame, 2 * 400);
    // The note-off counted as a note: no idle arpeggio note on any track.
    EXPECT_EQ(out.of(SeqEvent::NoteOn).size(), 2u);
}

TEST_F(SequencerTest, AnEmptySongPlaysTheIdleArpeggio) {
    tempo(300.0f, 1, 1);
    start();
    steps(8);
    const auto on = out.of(SeqEvent::NoteOn);
    // One note for step 0 and one for each of the eight steps after it. The size check also guards
    // the indexing of the nine expected values; the ninth equals the first because the pattern
    // repeats after eight notes.
    ASSERT_EQ(on.size(), 9u);
    const float expected[] = {48, 63, 65, 67, 58, 72, 75, 79, 48};
    for (size_t k = 0; k < on.size(); ++k) {
        EXPECT_EQ(on[k].track, static_cast<int>(k % 16));
        EXPECT_FLOAT_EQ(on[k].note, expected[k]) << k;
        EXPECT_FLOAT_EQ(on[k].velocity, k % 4 == 0 ? 0.65f : 0.45f);
    }
}

TEST_F(SequencerTest, RetriggerRepeatsTheNoteAtFallingLevels) {
    place(0, 0, 0);
    chain_row(0, 0, 0);
    project().phrases[0][0] =
        PhraseStep{60, {}, {}, {fx(FxCommand::Ret, 0x00), {}, {}}};  // RET 00 = every tick
    project().phrases[0][1] = PhraseStep{60, {}, {}, {fx(FxCommand::Ret, 0xF3), {}, {}}};  // RET F3 = RET 03
    // No tempo is set here, so the sequencer's defaults apply: the expected frames rest on
    // 1000-sample ticks and six ticks a step.
    start();
    next_step();
    auto on = out.of(SeqEvent::NoteOn, 0);
    ASSERT_EQ(on.size(), 7u);  // the note, retriggers on ticks 1..5, then step 1's note
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(on[static_cast<size_t>(k)].frame, k * 1000);
    next_step();
    on = out.of(SeqEvent::NoteOn, 0);
    // With an interval of 3, tick 6 would be the next retrigger, but that is already step 2, which
    // is empty.
    ASSERT_EQ(on.size(), 8u);  // one retrigger on tick 3 of step 1
    EXPECT_EQ(on[7].frame - on[6].frame, 3000);
    float level_at_retrigger = 0.0f;
    // last_fx() would be too late here, as step 2 has already restored the level. The loop keeps
    // the last state sent in the retrigger's own frame, should there be several.
    for (const SeqEvent& e : out.of(SeqEvent::SetFx, 0)) {
        if (e.frame == on[7].frame) level_at_retrigger = e.fx.retrigger_level;
    }
    EXPECT_FLOAT_EQ(level_at_retrigger, 0.84f);
    EXPECT_FLOAT_EQ(out.last_fx(0).retrigger_level, 1.0f);  // back to 1.0 on the next step
}

TEST_F(SequencerTest, RetriggerLevelNeverFallsBelowTheFloor) {
    place(0, 0, 0);
    chain_row(0, 0, 0);
    project().phrases[0][0] = PhraseStep{60, {}, {}, {fx(FxCommand::Ret, 0x01), {}, {}}};
    tempo(120.0f, 40, 40);
    start();
    // The step lasts 40 ticks, so stopping at tick 39 stays inside it, before the next step resets
    // the level.
    frames(39 * 1000);
    float level = 1.0f;
    // 0.84^9 is about 0.208 and the tenth factor would give 0.175, so the floor of 0.2 is reached
    // at the tenth retrigger. From there the exact number of repeats no longer matters.
    for (int k = 0; k < 38; ++k) level = std::max(level * 0.84f, 0.2f);
    EXPECT_FLOAT_EQ(out.last_fx(0).retrigger_level, level);
    EXPECT_FLOAT_EQ(level, 0.2f);
}

TEST_F(SequencerTest, KillReleasesOnItsTickAndNeverBeyondTheStep) {
    place(0, 0, 0);
    chain_row(0, 0, 0);
    project().phrases[0][0] = PhraseStep{60, {}, {}, {fx(FxCommand::Kil, 0x02), {}, {}}};
    project().phrases[0][1] = PhraseStep{60, {}, {}, {fx(FxCommand::Kil, 0x00), {}, {}}};  // as KIL 01
    project().phrases[0][2] = PhraseStep{60, {}, {}, {fx(FxCommand::Kil, 0x0A), {}, {}}};  // beyond 6 ticks
    start();
    steps(3);
    const auto off = out.of(SeqEvent::NoteOff, 0);
    // Two releases for three notes: the third step's kill tick lies outside its step, and a new
    // note sends no note-off for the one before it.
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(off[0].frame, 2 * 1000);
    // Step 1 starts at frame 6000 and its kill falls one tick later.
    EXPECT_EQ(off[1].frame, 6000 + 1000);
}

TEST_F(SequencerTest, ArpeggioCyclesTheIntervalsEveryTickForOneStep) {
    place(0, 0, 0);
    chain_row(0, 0, 0);
    // The high digit is the first interval and the low digit the second: 0x37 gives 3 and 7
    // semitones.
    project().phrases[0][0] = PhraseStep{48, {}, {}, {fx(FxCommand::Arp, 0x37), {}, {}}};
    project().phrases[0][1] = PhraseStep{48, {}, {}, {}};
    start();
    std::vector<int> arp_steps;
    // The state is read at ticks 0 to 5. The last frames(1000) of the loop reaches frame 6000,
    // where step 1 begins, and that is why the check after the loop sees the arpeggio off.
    for (int tick = 0; tick < 6; ++tick) {
        const TrackFxState fx_state = out.last_fx(0);
        EXPECT_EQ(fx_state.arp_on, 1);
        EXPECT_FLOAT_EQ(fx_state.arp_interval_1, 3.0f);
        EXPECT_FLOAT_EQ(fx_state.arp_interval_2, 7.0f);
        arp_steps.push_back(fx_state.arp_step);
        frames(1000);
    }
    EXPECT_EQ(arp_steps, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(out.last_fx(0).arp_on, 0);  // step 1 plays the plain note
}

TEST_F(SequencerTest, OverridesLastUntilAnInstrumentChangeAndPitchUntilTheNextNote) {
    place(0, 0, 0);
    chain_row(0, 0, 0);
    // VOL 00 is a real level of 0.0, so the active flag is what tells it from no override. RES FF
    // tops out at 0.95, and PIT is a signed byte, so FF means -1 semitone.
    project().phrases[0][0] = PhraseStep{
        60, {}, {}, {fx(FxCommand::Vol, 0x00), fx(FxCommand::Res, 0xFF), fx(FxCommand::Pit, 0xFF)}};
    project().phrases[0][1] = PhraseStep{{}, {}, {}, {fx(FxCommand::Pit, 0x0C), {}, {}}};
    project().phrases[0][2] = PhraseStep{62, {}, {}, {}};
    project().phrases[0][3] = PhraseStep{62, {}, 5, {}};
    tempo(300.0f, 1, 1);
    start();
    TrackFxState s = out.last_fx(0);
    EXPECT_TRUE(s.volume.active);
    EXPECT_FLOAT_EQ(s.volume.value, 0.0f);
    EXPECT_FLOAT_EQ(s.resonance.value, 0.95f);
    EXPECT_FLOAT_EQ(s.pitch_offset, -1.0f);
    next_step();  // PIT 0C without a note: the sounding note moves up an octave
    EXPECT_FLOAT_EQ(out.last_fx(0).pitch_offset, 12.0f);
    next_step();  // a note resets the pitch offset; VOL still holds
    s = out.last_fx(0);
    EXPECT_FLOAT_EQ(s.pitch_offset, 0.0f);
    EXPECT_TRUE(s.volume.active);
    next_step();  // instrument column: full gain again
    EXPECT_FALSE(out.last_fx(0).volume.active);
    EXPECT_FALSE(out.last_fx(0).resonance.active);
    EXPECT_EQ(seq->track(0).instrument, 5);
}

TEST_F(SequencerTest, LaterSlotWinsAndStepSlotsOverrideTableRowZero) {
    place(0, 0, 0);
    chain_row(0, 0, 0);
    // This table row sets the same cutoff as the step does. The step's 0x40 must win, giving
    // 64/255, about 0.25.
    project().tables[0][0].fx[0] = fx(FxCommand::Cut, 0x10);
    // PAN appears in slots 0 and 2, and the value from slot 2 has to remain.
    project().phrases[0][0] = PhraseStep{
        60, {}, {}, {fx(FxCommand::Pan, 0x20), fx(FxCommand::Cut, 0x40), fx(FxCommand::Pan, 0xFF)}};
    start();
    const TrackFxState s = out.last_fx(0);
    EXPECT_FLOAT_EQ(s.pan.value, 1.0f);
    EXPECT_FLOAT_EQ(s.cutoff.value, 0x40 / 255.0f);
}

TEST_F(SequencerTest, TableHopInRowFifteenLoopsRowsOneToFifteen) {
    place(0, 0, 0);
    chain_row(0, 0, 0);
    project().phrases[0][0] = PhraseStep{60, {}, {}, {}};
    Table& table = project().tables[0];
    // Row r transposes by r + 1, so the current row can be read back as table_transpose - 1. Row 0
    // gets 1 and not 0, which sets it apart from a state without any transpose.
    for (int r = 0; r < 16; ++r) table[static_cast<size_t>(r)].transpose = static_cast<int8_t>(r + 1);
    table[15].fx[0] = fx(FxCommand::Hop, 0x00);
    tempo(120.0f, 64, 64);  // a long step: 63 table advances
    start();
    std::vector<int> rows = {static_cast<int>(out.last_fx(0).table_transpose) - 1};
    // With the reading after start() this makes 33 readings, ticks 0 to 32, all within the one
    // 64-tick step.
    for (int tick = 1; tick < 33; ++tick) {
        frames(1000);
        rows.push_back(static_cast<int>(out.last_fx(0).table_transpose) - 1);
    }
    std::vector<int> expected = {0};
    for (int r = 1; r <= 15; ++r) expected.push_back(r);
    // Row 0 is missing from the second pass: the hop to 0 in row 15 is followed by row 1 on the
    // next tick. The list is 1 + 15 + 15 + 2 = 33 rows.
    for (int r = 1; r <= 15; ++r) expected.push_back(r);
    expected.push_back(1);
    expected.push_back(2);
    EXPECT_EQ(rows, expected);
}

TEST_F(SequencerTest, TableVelocityIsALevelAndTableTicSlowsTheTable) {
    // The table moves one row on every third tick instead of on each tick.
    project().instruments[0].table_tic = 3;
    place(0, 0, 0);
    chain_row(0, 0, 0);
    project().phrases[0][0] = PhraseStep{60, {}, {}, {}};
    project().tables[0][1].velocity = 0x80;
    start();
    frames(2000);  // ticks 1 and 2: the table has not moved yet
    EXPECT_FALSE(out.last_fx(0).volume.active);
    frames(1000);  // tick 3: row 1
    EXPECT_TRUE(out.last_fx(0).volume.active);
    // A table velocity arrives as a volume override, scaled by 255 and not by 127: 128/255 is
    // about 0.50.
    EXPECT_FLOAT_EQ(out.last_fx(0).volume.value, 0x80 / 255.0f);
}

TEST_F(SequencerTest, LiveNoteResetsEffectsAndMarksDrumHits) {
    project().instruments[3].engine = 6 + 7;  // 13 mod 7: the drum kit
    project().phrases[0][0] = PhraseStep{60, {}, {}, {fx(FxCommand::Vol, 0x10), {}, {}}};
    place(0, 2, 0);
    chain_row(0, 0, 0);
    start();
    // Proves that the override was there; without it the later check that the live note cleared it
    // would pass for nothing.
    ASSERT_TRUE(out.last_fx(2).volume.active);
    // Track, instrument, note, velocity. Track 18 wraps to 2 (16 tracks) and instrument 67 to 3
    // (64 slots).
    seq->live_note_on({2 + 16, 3 + 64, 38, 200});
    EXPECT_EQ(seq->track(2).instrument, 3);
    EXPECT_FALSE(out.last_fx(2).volume.active);
    // The note-on must come last, after the voice has received its instrument and its cleared
    // effects.
    const SeqEvent last = out.events.back();
    EXPECT_EQ(last.kind, SeqEvent::NoteOn);
    EXPECT_FLOAT_EQ(last.note, 38.0f);
    EXPECT_FLOAT_EQ(last.velocity, 1.5f);  // 200/127 capped
    // A kit note sets the bit of its number modulo 16: 38 gives bit 6. Reading the mask does not
    // clear it, as the second check below finds the same bit.
    EXPECT_EQ(seq->drum_hits(), 1u << (38 % 16));
    seq->live_note_on({4, 0, 40, 0});
    // Velocity 0 is raised to a floor of 0.05 and does not act as a note-off.
    EXPECT_FLOAT_EQ(out.events.back().velocity, 0.05f);
    EXPECT_EQ(seq->drum_hits(), 1u << (38 % 16));  // instrument 0 is not a kit
}

TEST_F(SequencerTest, InstrumentAndKitChangesRefreshTheTracksUsingThem) {
    // Live notes bind tracks 5 and 6 to instrument 9 while the transport is stopped. Clearing the
    // events afterwards leaves only the calls made by the change itself.
    seq->live_note_on({5, 9, 60, 100});
    seq->live_note_on({6, 9, 60, 100});
    out.events.clear();
    InstrumentSlot slot;
    slot.engine = 1;
    // A new instrument also sends the kit again, once per track using it, and no clock advance is
    // needed for either.
    seq->set_instrument({9, slot});
    EXPECT_EQ(out.of(SeqEvent::ApplyInstrument).size(), 2u);
    EXPECT_EQ(out.of(SeqEvent::SetKit).size(), 2u);
    EXPECT_EQ(project().instruments[9].engine, 1);
    out.events.clear();
    // Kit 73 wraps to 9. A kit change refreshes the kit alone and leaves the instrument settings
    // of the voices untouched.
    seq->set_drum_kit({9 + 64, default_kit()});
    EXPECT_EQ(out.of(SeqEvent::SetKit).size(), 2u);
    EXPECT_TRUE(out.of(SeqEvent::ApplyInstrument).empty());
}

TEST_F(SequencerTest, TempoIsClampedAndReported) {
    tempo(1000.0f, 6, 6);
    EXPECT_FLOAT_EQ(seq->tempo(), 300.0f);
    EXPECT_DOUBLE_EQ(seq->samples_per_tick(), 400.0);
    // NaN ends at the lower limit, so the tick length stays finite. The value reported to the
    // outputs is the limited tempo, not the requested one.
    tempo(std::numeric_limits<float>::quiet_NaN(), 6, 6);
    EXPECT_FLOAT_EQ(seq->tempo(), 30.0f);
    EXPECT_FLOAT_EQ(out.of(SeqEvent::Tempo).back().note, 30.0f);
}

}  // namespace
}  // namespace kilnmoth
