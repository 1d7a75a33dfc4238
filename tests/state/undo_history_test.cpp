/*
 * Drives the model's editing calls and checks that undo and redo bring back the project data, the
 * place of the edit and the engine's copy. A seeded random walk feeds the queued commands to an
 * EngineMirror after each action and compares both sides at the start and the end. Tables of small
 * edit sequences then pin which edits merge into one step. The rest covers the step limit, the
 * return to the edited cell and the actions that empty the history.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "engine_mirror.h"
#include "midi/parsed_midi_input.h"
#include "state/project_actions.h"
#include "state/tracker_model.h"
#include "temp_working_dir.h"

namespace kilnmoth {
namespace {

using testing::EngineMirror;

TrackerModel song_model() {
    TrackerModel m;
    m.populate_default_arrangement();
    // The mirror starts from a copy of the finished project, so commands left over from building
    // the arrangement must not reach it.
    m.pending_commands.clear();
    return m;
}

// ---- Seeded random edits on every screen: undo all, redo all ----

// Project action rows and the sampler/drum action rows save, load, export or open the browser: the
// random walk edits values only.
bool runs_file_action(const TrackerModel& m) {
    // On the Project screen, the rows from PROJECT_ROW_BROWSE on count as actions.
    if (m.active_screen == ScreenId::Project) return m.cursors[ScreenId::Project].row >= PROJECT_ROW_BROWSE;
    if (m.active_screen != ScreenId::Instrument) return false;
    // The engine byte is reduced modulo NUM_ENGINES, so a stored value past the last engine still
    // selects one.
    const uint8_t engine = m.current_instrument().engine % NUM_ENGINES;
    return (engine == ENGINE_SAMPLER && m.cursors[ScreenId::Instrument].row != 0) ||
           (engine == ENGINE_DRUM && m.cursors[ScreenId::Instrument].row == 3);
}

bool is_vertical(Direction d) {
    return d == Direction::Up || d == Direction::Down;
}

// Performs one of 16 equally likely choices. Cursor moves take two of them and hex digits three,
// so these come up more often. The direction is drawn before the choice even when it goes unused.
void random_action(TrackerModel& m, std::mt19937& rng) {
    // Plain modulo on mt19937 gives the same walk for a seed with any standard library, which the
    // std distributions do not promise.
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto dir = static_cast<Direction>(pick(4));
    switch (pick(16)) {
        case 0:  // any screen, a few selections that overlap
            m.end_block_selection();
            // The 1 + keeps ScreenId value 0 out of the walk.
            m.active_screen = static_cast<ScreenId>(1 + pick(NUM_SCREENS - 1));
            m.active_chain = static_cast<uint8_t>(pick(3));
            m.active_phrase = static_cast<uint8_t>(pick(3));
            // Indices 0 to 2 make edits hit the same records again and include the sampler in slot
            // 1 and the drum kit in slot 2.
            m.active_instrument = m.active_table = static_cast<uint8_t>(pick(3));
            break;
        case 1:
        case 2:
            // Sideways moves are skipped on the Project action rows, but up and down still go
            // through, so the walk can leave them.
            if (m.active_screen == ScreenId::Project && !is_vertical(dir) && runs_file_action(m)) break;
            m.move_cursor(dir);
            break;
        case 3:
            if (!runs_file_action(m)) m.edit_direction(dir);
            break;
        case 4:
        case 5:
        case 6:
            m.input_hex_nibble(static_cast<uint8_t>(pick(16)));
            break;
        case 7:
            if (!runs_file_action(m)) m.clear_cell();
            break;
        case 8:
            if (!runs_file_action(m)) m.tap_edit();
            break;
        case 9:
            m.handle_inbound_midi_event(midi_in::NoteOn{0, static_cast<uint8_t>(0x30 + pick(24)), 100});
            break;
        case 10:
            m.handle_inbound_midi_event(midi_in::ControlChange{0, pick(2) ? uint8_t{74} : uint8_t{10},
                                                               static_cast<uint8_t>(pick(128))});
            break;
        case 11:
            m.toggle_block_selection();
            break;
        case 12:
            pick(2) ? m.copy_block() : m.cut_block();
            break;
        case 13:
            m.paste_block();
            break;
        case 14:
            m.clone_at_cursor(pick(2) == 1);
            break;
        case 15:
            m.auto_slice_sampler_to_phrase();
            break;
    }
}

// The parameter is the random seed, so a failing walk can be repeated by running its instance
// alone.
class RandomEdits : public testing::TempWorkingDirTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomEdits, UndoAllGivesTheStartAndRedoAllTheEndInModelAndEngine) {
    std::mt19937 rng(GetParam());
    TrackerModel m = song_model();
    m.project.instruments[1].engine = ENGINE_SAMPLER;  // so auto-slice and the sampler rows take part
    m.project.instruments[2].engine = ENGINE_DRUM;
    // Copied after the two engine fields are written directly, because those writes leave no undo
    // step. A copy taken earlier would not match the state after undoing all steps.
    const ProjectData start = m.project;
    EngineMirror engine(start);

    for (int i = 0; i < 400; ++i) {
        random_action(m, rng);
        engine.take(m.pending_commands);
    }
    const ProjectData end = m.project;
    engine.expect_matches(end);
    const std::size_t steps = m.undo_history.undo_count();
    // The lower bound shows that the walk really edited something. At the upper one the oldest
    // steps could already be dropped, and undoing all would no longer reach the start.
    ASSERT_GT(steps, 50u);
    ASSERT_LT(steps, UNDO_STEPS_KEPT);

    for (std::size_t i = 0; i < steps; ++i) {
        m.undo();
        engine.take(m.pending_commands);
    }
    EXPECT_TRUE(m.project == start);
    engine.expect_matches(start);
    // One undo beyond the first step must only report that nothing is left.
    m.undo();
    EXPECT_EQ(m.status_line, "NOTHING TO UNDO");

    for (std::size_t i = 0; i < steps; ++i) {
        m.redo();
        engine.take(m.pending_commands);
    }
    EXPECT_TRUE(m.project == end);
    engine.expect_matches(end);
    EXPECT_EQ(m.undo_history.redo_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, ::testing::Values(1u, 22u, 512u, 9001u));

// ---- Merging ----

struct MergeCase {
    // Becomes part of the test name, so it must be unique and use only characters gtest accepts
    // there.
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*edits)(TrackerModel&);
    std::size_t steps;
    OptByte after_one_undo;  // the song cell at row 0, track 0
};

// Types a byte with the high digit first: 4 then 7 gives 0x47.
void type(TrackerModel& m, uint8_t hi, uint8_t lo) {
    m.input_hex_nibble(hi);
    m.input_hex_nibble(lo);
}

const MergeCase MERGE_CASES[] = {
    {"BothDigitsOfAPairAreOneStep", [](TrackerModel& m) { type(m, 4, 7); }, 1, std::nullopt},
    {"TwoPairsInOneCellAreTwoSteps",
     [](TrackerModel& m) {
         // Undo takes back the 12 as a whole and leaves 47.
         type(m, 4, 7);
         type(m, 1, 2);
     },
     2, 0x47},
    {"HeldEditStepsAreOneStep",
     [](TrackerModel& m) {
         // The typed 10 is one step and the five Ups together are the second, so one undo returns
         // to 10.
         type(m, 1, 0);
         for (int i = 0; i < 5; ++i) m.edit_direction(Direction::Up);
     },
     2, 0x10},
    {"StepsOnAnotherCellInBetweenSplit",
     [](TrackerModel& m) {
         // Row 0 goes 10, 11, and after the visit to row 1, 12. The step on row 1 keeps the two
         // Rights apart, so one undo gives 11.
         type(m, 1, 0);
         m.edit_direction(Direction::Right);
         m.move_cursor(Direction::Down);
         m.edit_direction(Direction::Right);
         m.move_cursor(Direction::Up);
         m.edit_direction(Direction::Right);
     },
     4, 0x11},
    {"AClearBetweenStepsSplits",
     [](TrackerModel& m) {
         // The last step starts from the cleared cell, so undoing it leaves the cell empty and not
         // at 11.
         type(m, 1, 0);
         m.edit_direction(Direction::Right);
         m.clear_cell();
         m.edit_direction(Direction::Right);
     },
     4, std::nullopt},
    {"StepsBackToTheStartLeaveNoStep",
     [](TrackerModel& m) {
         // Right and Left merge into a change from 10 to 10, which is dropped. The one step left
         // is the typing, and undoing it empties the cell.
         type(m, 1, 0);
         m.edit_direction(Direction::Right);
         m.edit_direction(Direction::Left);
     },
     1, std::nullopt},
    // The first digit changes nothing (4 on 47), so the second stands alone.
    {"ASecondDigitAfterAnUnchangedFirstIsItsOwnStep",
     [](TrackerModel& m) {
         type(m, 4, 7);
         m.move_cursor(Direction::Right);
         m.move_cursor(Direction::Left);
         // The 2 turns 47 into 42, and undoing that step alone gives 47 again.
         type(m, 4, 2);
     },
     2, 0x47},
};

class Merging : public ::testing::TestWithParam<MergeCase> {};

TEST_P(Merging, CountsStepsAndUndoesTheMergedOne) {
    TrackerModel m;
    GetParam().edits(m);
    // The steps are counted before the undo, which would lower the number.
    EXPECT_EQ(m.undo_history.undo_count(), GetParam().steps);
    m.undo();
    EXPECT_EQ(m.project.song_chains[0][0], GetParam().after_one_undo);
}

INSTANTIATE_TEST_SUITE_P(Cases, Merging, ::testing::ValuesIn(MERGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Bound, place and engine ----

TEST(UndoHistoryBound, KeepsTheNewest512Steps) {
    TrackerModel m;
    // Neighbouring values differ, also at the wrap from 249 to 0, so each call changes the cell.
    // Unlike held edit steps, these do not merge.
    for (int i = 0; i < 600; ++i) m.set_current_cell_u8(static_cast<uint8_t>(i % 250));  // 600 steps
    EXPECT_EQ(m.undo_history.undo_count(), UNDO_STEPS_KEPT);
    for (std::size_t i = 0; i < UNDO_STEPS_KEPT; ++i) m.undo();
    EXPECT_EQ(m.status_line, "UNDO (0 LEFT)");
    // 600 - 512 = 88 edits cannot be undone; the last of them, with i = 87, wrote 87.
    EXPECT_EQ(m.project.song_chains[0][0], 87);  // the 88 oldest steps are beyond reach
    EXPECT_EQ(m.undo_history.redo_count(), UNDO_STEPS_KEPT);
}

TEST(UndoPlace, UndoAndRedoReturnToTheCellAndSendItsRecord) {
    TrackerModel m;
    m.active_screen = ScreenId::Phrase;
    m.active_phrase = 0x07;
    m.cursors[ScreenId::Phrase].row = 5;
    m.cursors[ScreenId::Phrase].col = 4;  // FX1 value: an empty slot becomes ARP
    type(m, 3, 3);
    m.navigate_screen(Direction::Left);  // to the Chain screen
    // Both the screen and the phrase now differ from the place of the edit, so undo has to restore
    // them itself.
    m.active_phrase = 0;
    m.pending_commands.clear();

    m.undo();
    EXPECT_EQ(m.active_screen, ScreenId::Phrase);
    EXPECT_EQ(m.active_phrase, 0x07);
    EXPECT_EQ(m.cursors[ScreenId::Phrase].row, 5u);
    EXPECT_EQ(m.cursors[ScreenId::Phrase].col, 4u);
    EXPECT_EQ(m.project.phrases[7][5], PhraseStep{});
    // The two typed digits are one step, so undo sends a single command with the whole phrase
    // step.
    ASSERT_EQ(m.pending_commands.size(), 1u);
    const auto* sent = std::get_if<cmd::SetPhraseStep>(&m.pending_commands[0]);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->phrase, 7);
    EXPECT_EQ(sent->step, 5);
    EXPECT_EQ(sent->value, PhraseStep{});
    EXPECT_EQ(m.status_line, "UNDO (0 LEFT)");

    m.pending_commands.clear();
    m.redo();
    // The slot comes back complete: command 00, which the first digit filled in, and value 33.
    EXPECT_EQ(m.project.phrases[7][5].fx[0], (FxSlot{0x00, 0x33}));
    EXPECT_EQ(m.status_line, "REDO (0 LEFT)");
    ASSERT_EQ(m.pending_commands.size(), 1u);
}

TEST(UndoPlace, AnEditNotShownWhereItWasMadeGoesToTheScreenShowingIt) {
    TrackerModel m;  // on the Song screen
    m.active_instrument = 1;
    m.active_phrase = 0x0C;
    m.project.instruments[1].engine = ENGINE_SAMPLER;
    // Writes the phrase and the instrument in one undo step, so the single undo below must restore
    // both.
    m.auto_slice_sampler_to_phrase();  // the L key works from any screen
    m.undo();
    EXPECT_EQ(m.active_screen, ScreenId::Phrase);
    EXPECT_EQ(m.active_phrase, 0x0C);
    EXPECT_EQ(m.project.phrases[0x0C], Phrase{});
    EXPECT_EQ(m.project.instruments[1].param_a, InstrumentSlot{}.param_a);
}

TEST(UndoPlace, ADrumPadEditReturnsToItsPad) {
    TrackerModel m;
    m.active_screen = ScreenId::Instrument;
    m.active_instrument = 3;
    m.project.instruments[3].engine = ENGINE_DRUM;
    m.selected_pad = 5;
    m.cursors[ScreenId::Instrument].row = 4;  // the selected pad's tune
    m.set_current_cell_u8(0x20);
    // Moves the pad selection and the screen away, so the checks below pass only if undo brings
    // them back.
    m.selected_pad = 2;
    m.active_screen = ScreenId::Song;
    m.undo();
    EXPECT_EQ(m.active_screen, ScreenId::Instrument);
    EXPECT_EQ(m.selected_pad, 5);
    EXPECT_EQ(m.project.drum_kits[3][5].tune, default_kit()[5].tune);
}

TEST(UndoPlace, MidiStepRecordingUndoesOnTheRecordedStep) {
    TrackerModel m;
    m.active_screen = ScreenId::Phrase;
    m.cursors[ScreenId::Phrase].row = 0x0F;
    m.handle_inbound_midi_event(midi_in::NoteOn{0, 0x40, 90});
    // Recording moves the cursor on from the last row, 0F, and wraps it to 0. Undo must go back to
    // the row that was written, not stay on the one after it.
    EXPECT_EQ(m.cursors[ScreenId::Phrase].row, 0u);
    m.undo();
    EXPECT_EQ(m.cursors[ScreenId::Phrase].row, 0x0Fu);
    EXPECT_EQ(m.project.phrases[0][0x0F], PhraseStep{});
}

TEST(UndoPlace, ANewEditDropsTheRedoSteps) {
    TrackerModel m;
    type(m, 1, 1);
    m.undo();
    m.move_cursor(Direction::Down);
    // Typing on row 1 discards the undone 11, so the redo must not bring it back into row 0.
    type(m, 2, 2);
    m.redo();
    EXPECT_EQ(m.status_line, "NOTHING TO REDO");
    EXPECT_FALSE(m.project.song_chains[0][0].has_value());
}

// ---- File-level actions start a new history ----

struct ClearCase {
    const char* name;
    void (*action)(TrackerModel&);
};

const ClearCase CLEAR_CASES[] = {
    {"Load",
     [](TrackerModel& m) {
         // A second model saves a project under another name in the same scratch folder, so the
         // tested model has something to load.
         TrackerModel other;
         other.project.project_name = "OTHER";
         save_project(other);
         refresh_project_list(m);
         // Looks the entry up by name, so the case does not depend on the order of the list.
         m.project_list_index = static_cast<std::size_t>(
             std::find(m.project_list.begin(), m.project_list.end(), "OTHER") - m.project_list.begin());
         load_selected_project(m);
         // A fatal assertion returns only from this lambda; the test body that called it carries
         // on.
         ASSERT_EQ(m.project.project_name, "OTHER");
     }},
    {"NewProject", [](TrackerModel& m) { create_new_project(m); }},
    {"DemoReset", [](TrackerModel& m) { reset_default_project(m); }},
    {"BlankReset", [](TrackerModel& m) { reset_to_blank_project(m); }},
    {"DemoResetByClearingTheProjectRow",
     [](TrackerModel& m) {
         m.active_screen = ScreenId::Project;
         m.cursors[ScreenId::Project].row = PROJECT_ROW_NEW;
         m.clear_cell();
     }},
};

class HistoryClearedBy : public testing::TempWorkingDirTest,
                         public ::testing::WithParamInterface<ClearCase> {};

TEST_P(HistoryClearedBy, FileLevelAction) {
    TrackerModel m;
    type(m, 4, 7);
    m.move_cursor(Direction::Down);
    type(m, 1, 2);
    // Leaves one step on each side, so the action has to empty both undo and redo.
    m.undo();
    ASSERT_EQ(m.undo_history.undo_count(), 1u);
    ASSERT_EQ(m.undo_history.redo_count(), 1u);

    GetParam().action(m);
    EXPECT_EQ(m.undo_history.undo_count(), 0u);
    EXPECT_EQ(m.undo_history.redo_count(), 0u);
    const ProjectData after = m.project;
    // With the history empty, neither call may bring old edits into the new project.
    m.undo();
    m.redo();
    EXPECT_TRUE(m.project == after);
}

INSTANTIATE_TEST_SUITE_P(Actions, HistoryClearedBy, ::testing::ValuesIn(CLEAR_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kilnmoth
