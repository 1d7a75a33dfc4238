/*
 * Pins down how direction input changes a TrackerModel: hops between screens, cursor moves within
 * one, and steps of a selection or a cell value. The screen map is checked first as plain data;
 * the hop tests then take it as the expected answer and add what a hop carries along, such as the
 * track, chain or phrase. Those choices live in several fields that are easy to mix up, so many
 * cases plant a different number in each one and look which wins. An open overlay takes the
 * directions before the screen below it does, and hex_entry_pending is watched to see which moves
 * drop a half-typed digit pair.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "model_test_helpers.h"
#include "state/screen_map.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

using testing::model_on;
constexpr Direction Up = Direction::Up, Down = Direction::Down, Left = Direction::Left,
                    Right = Direction::Right;

// ---- Screen map ----

TEST(ScreenMap, EveryScreenIsReachableFromSongAndLinksAreAsymmetric) {
    // A screen enters seen at the moment it is queued, so it is queued once and the walk ends
    // although the map has cycles.
    std::set<ScreenId> seen{ScreenId::Song};
    std::vector<ScreenId> todo{ScreenId::Song};
    while (!todo.empty()) {
        const ScreenId s = todo.back();
        todo.pop_back();
        for (const std::optional<ScreenId>& n : neighbors(s))
            if (n && seen.insert(*n).second) todo.push_back(*n);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(NUM_SCREENS));
    // Down from Mixer leads to TrackFx, but Up from TrackFx leads to Phrase, so code must not
    // assume that the opposite direction undoes a hop.
    EXPECT_EQ(neighbor(ScreenId::Mixer, Down), ScreenId::TrackFx);
    EXPECT_EQ(neighbor(ScreenId::TrackFx, Up), ScreenId::Phrase);
    EXPECT_EQ(neighbor(ScreenId::Song, Down), std::nullopt);
}

TEST(NavigateScreen, FollowsTheMapFromEveryScreenInEveryDirection) {
    for (int s = 0; s < NUM_SCREENS; ++s) {
        for (int d = 0; d < NUM_DIRECTIONS; ++d) {
            const ScreenId from = static_cast<ScreenId>(s);
            TrackerModel m = model_on(from);
            m.navigate_screen(static_cast<Direction>(d));
            // The neighbour list is indexed by the number of the direction, so its order must
            // match the Direction enumerators. A missing link falls back to from, which means the
            // model stays where it is.
            EXPECT_EQ(m.active_screen, neighbors(from)[d].value_or(from))
                << screen_label(from) << " direction " << d;
            EXPECT_TRUE(m.pending_commands.empty());
        }
    }
}

// ---- Hop side effects ----

struct HopCase {
    const char* name;
    ScreenId from;
    Direction d;
    ScreenId to;
    // Called once the model stands on the from screen and before the hop; check runs after it.
    // Both are plain function pointers, so the lambdas in the table cannot capture anything.
    void (*setup)(TrackerModel&);
    void (*check)(const TrackerModel&);
};

const HopCase HOP_CASES[] = {
    {"MixerToTrackFxTakesTheMixerTrack", ScreenId::Mixer, Down, ScreenId::TrackFx,
     [](TrackerModel& m) {
         // The mixer column 7 differs from the Song column and the active track, both 2, so a 7 in
         // all three afterwards can only have come from the mixer cursor.
         m.cursors[ScreenId::Mixer].col = 7, m.cursors[ScreenId::Song].col = 2, m.active_track = 2;
     },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.active_track, 7u);
         EXPECT_EQ(m.cursors[ScreenId::Song].col, 7u);
         EXPECT_EQ(m.cursors[ScreenId::Mixer].col, 7u);
     }},
    {"MixerToSongTakesTheMixerTrack", ScreenId::Mixer, Right, ScreenId::Song,
     [](TrackerModel& m) {
         m.cursors[ScreenId::Mixer].col = 12, m.cursors[ScreenId::Song].col = 1, m.active_track = 3;
     },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.active_track, 12u);
         EXPECT_EQ(m.cursors[ScreenId::Song].col, 12u);
     }},
    {"SongToMixerSetsOnlyTheMixerCursor", ScreenId::Song, Left, ScreenId::Mixer,
     [](TrackerModel& m) {
         // The mixer cursor must take the Song column 5 and not the active track 9, and the active
         // track must not follow.
         m.cursors[ScreenId::Song].col = 5, m.active_track = 9, m.cursors[ScreenId::Mixer].col = 1;
     },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.cursors[ScreenId::Mixer].col, 5u);
         EXPECT_EQ(m.active_track, 9u);
     }},
    {"TrackFxToMixerTakesTheActiveTrack", ScreenId::TrackFx, Left, ScreenId::Mixer,
     [](TrackerModel& m) {
         // Here the source is the active track 11. The Song column 3 is the wrong answer that
         // copying the Song to Mixer rule would give.
         m.active_track = 11, m.cursors[ScreenId::Song].col = 3, m.cursors[ScreenId::Mixer].col = 0;
     },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.cursors[ScreenId::Mixer].col, 11u);
         EXPECT_EQ(m.cursors[ScreenId::Song].col, 3u);
     }},
    {"SongToChainOnAnEmptyCellKeepsTheChain", ScreenId::Song, Right, ScreenId::Chain,
     [](TrackerModel& m) {
         // The cell at row 2, column 4 is left empty, so there is no chain to open and 0x33 stays,
         // while the track is still taken from column 4.
         m.active_chain = 0x33, m.cursors[ScreenId::Song].row = 2, m.cursors[ScreenId::Song].col = 4,
         m.cursors[ScreenId::Mixer].col = 9;
     },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.active_chain, 0x33);
         EXPECT_EQ(m.active_track, 4u);
         EXPECT_EQ(m.cursors[ScreenId::Mixer].col, 9u);  // drilling down sets only the active track
     }},
    {"SongToChainOpensTheChainUnderTheCursor", ScreenId::Song, Right, ScreenId::Chain,
     [](TrackerModel& m) {
         m.active_chain = 0x33, m.cursors[ScreenId::Song].row = 2, m.cursors[ScreenId::Song].col = 4;
         // The song grid is indexed by row first and track second, matching the cursor's row 2 and
         // column 4.
         m.project.song_chains[2][4] = 0x0A;
     },
     [](const TrackerModel& m) { EXPECT_EQ(m.active_chain, 0x0A); }},
    {"ChainToPhraseOpensThePhraseOfTheRow", ScreenId::Chain, Right, ScreenId::Phrase,
     [](TrackerModel& m) {
         m.active_chain = 3, m.cursors[ScreenId::Chain].row = 5, m.active_phrase = 0x11;
         m.project.chains[3][5].phrase = 0x42;
         m.project.chains[0][5].phrase = 0x77;  // another chain's row must not be read
     },
     [](const TrackerModel& m) { EXPECT_EQ(m.active_phrase, 0x42); }},
    {"ChainToPhraseOnAnEmptyRowKeepsThePhrase", ScreenId::Chain, Right, ScreenId::Phrase,
     [](TrackerModel& m) { m.active_chain = 3, m.cursors[ScreenId::Chain].row = 5, m.active_phrase = 0x11; },
     [](const TrackerModel& m) { EXPECT_EQ(m.active_phrase, 0x11); }},
    {"PhraseToInstrumentReducesTheInstrumentModulo64", ScreenId::Phrase, Right, ScreenId::Instrument,
     [](TrackerModel& m) {
         // The instrument is read from row 9 of phrase 0x20, the place the cursor and the active
         // phrase point at. Its value 0x45 is 69, and 69 modulo 64 leaves 5, so the selection
         // stays within the 64 instruments.
         m.active_phrase = 0x20, m.cursors[ScreenId::Phrase].row = 9;
         m.project.phrases[0x20][9].instrument = 0x45;
     },
     [](const TrackerModel& m) { EXPECT_EQ(m.active_instrument, 0x05); }},
    {"PhraseToInstrumentWithoutInstrumentKeepsIt", ScreenId::Phrase, Right, ScreenId::Instrument,
     [](TrackerModel& m) { m.active_instrument = 0x21; },
     [](const TrackerModel& m) { EXPECT_EQ(m.active_instrument, 0x21); }},
    {"InstrumentToTableOpensTheInstrumentsTable", ScreenId::Instrument, Right, ScreenId::Table,
     [](TrackerModel& m) { m.active_instrument = 0x2A, m.active_table = 0x01; },
     [](const TrackerModel& m) { EXPECT_EQ(m.active_table, 0x2A); }},
    {"TrackFxToPhraseLeavesEverySelection", ScreenId::TrackFx, Up, ScreenId::Phrase,
     [](TrackerModel& m) {
         // The three track fields hold 6, 2 and 4, so a hop that synchronised any pair of them
         // would show up here.
         m.active_track = 6, m.cursors[ScreenId::Song].col = 2, m.cursors[ScreenId::Mixer].col = 4,
         m.active_phrase = 0x50;
     },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.active_track, 6u);
         EXPECT_EQ(m.cursors[ScreenId::Song].col, 2u);
         EXPECT_EQ(m.cursors[ScreenId::Mixer].col, 4u);
         EXPECT_EQ(m.active_phrase, 0x50);
     }},
    {"ModulatorsToTrackFxKeepsTheInstrument", ScreenId::Modulators, Left, ScreenId::TrackFx,
     [](TrackerModel& m) { m.active_instrument = 0x12, m.active_track = 3; },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.active_instrument, 0x12);
         EXPECT_EQ(m.active_track, 3u);
     }},
};

class HopSideEffects : public ::testing::TestWithParam<HopCase> {};

// The pending digit is set after setup and must be gone after the hop. The screen is asserted
// before check runs, because its expectations mean nothing if the hop went elsewhere.
TEST_P(HopSideEffects, CarryTheSelectionAcross) {
    const HopCase& c = GetParam();
    TrackerModel m = model_on(c.from);
    c.setup(m);
    m.hex_entry_pending = true;
    m.navigate_screen(c.d);
    ASSERT_EQ(m.active_screen, c.to);
    EXPECT_FALSE(m.hex_entry_pending);
    c.check(m);
}

// GoogleTest wants parameter names that are unique and made of letters and digits, so a new case
// needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Hops, HopSideEffects, ::testing::ValuesIn(HOP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The other half of the rule in CarryTheSelectionAcross: only a hop that really happens clears the
// pending digit. Song has nothing below it, so a half-typed value survives the key press.
TEST(NavigateScreen, NoNeighbourKeepsScreenAndPendingDigit) {
    TrackerModel m = model_on(ScreenId::Song);
    m.hex_entry_pending = true;
    m.navigate_screen(Down);
    EXPECT_EQ(m.active_screen, ScreenId::Song);
    EXPECT_TRUE(m.hex_entry_pending);
}

TEST(NavigateScreen, IgnoredWhileAnOverlayIsOpen) {
    // The pointer to member opens one overlay per pass on a fresh model, so an overlay that fails
    // to block the hop cannot hide behind another one.
    for (bool TrackerModel::*overlay :
         {&TrackerModel::project_browser_open, &TrackerModel::delete_confirm_open,
          &TrackerModel::sample_browser_open}) {
        TrackerModel m = model_on(ScreenId::Project);
        m.*overlay = true;
        m.navigate_screen(Down);
        EXPECT_EQ(m.active_screen, ScreenId::Project);
    }
}

// ---- Plain cursor moves ----

// What left and right move besides the cursor's column: the track, or something no cursor shows.
enum class Sideways { Column, Track, Other };

struct CursorCase {
    ScreenId screen;
    // The last valid index, not a count: Song's 31 with a col_max of 15 means 32 rows by 16
    // columns. Changing the size of a screen means changing its line in the table.
    std::size_t row_max;
    Sideways sideways;
    std::size_t col_max;  // of the column or the track
};

const CursorCase CURSOR_CASES[] = {
    {ScreenId::Mapping, MAPPING_ROW_MAX, Sideways::Other, 0},
    {ScreenId::Project, PROJECT_ROW_MAX, Sideways::Other, 0},
    {ScreenId::Theme, 8, Sideways::Column, 2},
    {ScreenId::Mixer, 5, Sideways::Column, 15},
    {ScreenId::Song, 31, Sideways::Column, 15},
    {ScreenId::Chain, 15, Sideways::Column, 1},
    {ScreenId::Phrase, 15, Sideways::Column, 8},
    {ScreenId::Instrument, 14, Sideways::Other, 0},
    {ScreenId::Table, 15, Sideways::Column, 7},
    {ScreenId::TrackFx, 11, Sideways::Track, 15},
    {ScreenId::GlobalFx, 11, Sideways::Other, 0},
    {ScreenId::Modulators, 3, Sideways::Column, 4},
};

class CursorBounds : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorBounds, SaturateAtBothEndsWithoutWrappingOrHopping) {
    const CursorCase& c = GetParam();
    TrackerModel m = model_on(c.screen);
    // A reference into the model, so the checks below see each move without fetching the cursor
    // again.
    const ScreenCursor& cursor = m.cursors[c.screen];
    m.move_cursor(Up);
    EXPECT_EQ(cursor.row, 0u);
    // Three moves more than the rows allow. On Phrase that is 18 Downs, which must stop at 15; the
    // single Up afterwards must give 14, which shows that the surplus moves were dropped and not
    // stored.
    for (std::size_t i = 0; i < c.row_max + 3; ++i) m.move_cursor(Down);
    EXPECT_EQ(cursor.row, c.row_max);
    m.move_cursor(Up);
    EXPECT_EQ(cursor.row, c.row_max - 1);
    if (c.sideways != Sideways::Other) {
        // TrackFx has no column of its own to move, so there the active track is watched instead.
        // Both choices are fields of the model, and the reference follows the one picked through
        // the moves below.
        const std::size_t& sideways = c.sideways == Sideways::Column ? cursor.col : m.active_track;
        m.move_cursor(Left);
        EXPECT_EQ(sideways, 0u);
        for (std::size_t i = 0; i < c.col_max + 3; ++i) m.move_cursor(Right);
        EXPECT_EQ(sideways, c.col_max);
    }
    EXPECT_EQ(m.active_screen, c.screen);
}

// The suite needs a name without spaces or punctuation for each screen, which is what
// screen_variant_name has to supply here.
INSTANTIATE_TEST_SUITE_P(Screens, CursorBounds, ::testing::ValuesIn(CURSOR_CASES), [](const auto& info) {
    return std::string(screen_variant_name(info.param.screen));
});

TEST(MoveCursor, TrackMovesKeepSongMixerAndActiveTrackTogether) {
    for (ScreenId screen : {ScreenId::Song, ScreenId::Mixer, ScreenId::TrackFx}) {
        TrackerModel m = model_on(screen);
        // Three steps right and one left from track 0 give 2. Whichever of the three screens made
        // the moves, all three copies of the track must agree, since the hop tests above read
        // different ones.
        for (int i = 0; i < 3; ++i) m.move_cursor(Right);
        m.move_cursor(Left);
        EXPECT_EQ(m.active_track, 2u) << screen_label(screen);
        EXPECT_EQ(m.cursors[ScreenId::Song].col, 2u) << screen_label(screen);
        EXPECT_EQ(m.cursors[ScreenId::Mixer].col, 2u) << screen_label(screen);
    }
}

TEST(MoveCursor, InstrumentLeftRightSelectsInstrumentAndUpDownNeverDoes) {
    TrackerModel m = model_on(ScreenId::Instrument);
    // The first Right reaches 0x3F, the last of the 64 instruments, and the second must stay there
    // instead of wrapping to 0 or running past the end.
    m.active_instrument = 0x3E;
    m.move_cursor(Right);
    m.move_cursor(Right);
    EXPECT_EQ(m.active_instrument, 0x3F);
    m.move_cursor(Down);
    m.move_cursor(Up);
    m.move_cursor(Down);
    EXPECT_EQ(m.active_instrument, 0x3F);
    // Down, Up, Down from row 0 ends on row 1, so the rows did move while the instrument stayed
    // the same.
    EXPECT_EQ(m.cursors[ScreenId::Instrument].row, 1u);
    m.active_instrument = 0;
    m.move_cursor(Left);
    EXPECT_EQ(m.active_instrument, 0);
}

TEST(MoveCursor, ProjectAndGlobalFxLeftRightStepTheValue) {
    TrackerModel p = model_on(ScreenId::Project);
    p.move_cursor(Right);
    // 0x81 is 129: the stored parameter and the tempo in BPM are two forms of one value and must
    // change together. The engine learns of the change only if a SetTempo is queued as well.
    EXPECT_EQ(p.project.project_params[0], 0x81);
    EXPECT_FLOAT_EQ(p.project.bpm, 129.0f);
    EXPECT_NE(testing::last_command<cmd::SetTempo>(p), nullptr);
    EXPECT_EQ(p.cursors[ScreenId::Project].row, 0u);

    TrackerModel g = model_on(ScreenId::GlobalFx);
    g.cursors[ScreenId::GlobalFx].row = 3;
    g.move_cursor(Left);
    // The cursor row selects the parameter, so row 3 changes entry 3, and stepping the value must
    // leave the row alone.
    EXPECT_EQ(g.project.global_fx[3], 0x3F);
    EXPECT_EQ(g.cursors[ScreenId::GlobalFx].row, 3u);
}

TEST(MoveCursor, DeleteConfirmationCapturesTheDirections) {
    TrackerModel m = model_on(ScreenId::Project);
    m.delete_confirm_open = true;
    // A row away from 0 makes a leak visible: an Up or Down that also reached the screen below the
    // dialog would change it.
    m.cursors[ScreenId::Project].row = 11;
    m.move_cursor(Up);
    // Up and Right select 1, Down and Left select 0. The directions set the choice and do not
    // toggle it, which is why two Rights in a row still leave 1.
    EXPECT_EQ(m.delete_confirm_choice, 1);
    m.move_cursor(Down);
    EXPECT_EQ(m.delete_confirm_choice, 0);
    m.move_cursor(Right);
    m.move_cursor(Right);
    EXPECT_EQ(m.delete_confirm_choice, 1);
    m.move_cursor(Left);
    EXPECT_EQ(m.delete_confirm_choice, 0);
    EXPECT_EQ(m.cursors[ScreenId::Project].row, 11u);
    EXPECT_TRUE(m.pending_commands.empty());
}

TEST(MoveCursor, ProjectListCapturesTheDirectionsAndLeftClosesIt) {
    TrackerModel m = model_on(ScreenId::Project);
    m.project_browser_open = true;
    m.cursors[ScreenId::Project].row = 8;
    // The list takes Down for its own selection, so the screen's cursor has to stay on row 8.
    m.move_cursor(Down);
    EXPECT_EQ(m.cursors[ScreenId::Project].row, 8u);
    EXPECT_TRUE(m.project_browser_open);
    m.move_cursor(Left);
    EXPECT_FALSE(m.project_browser_open);
}

TEST(MoveCursor, SampleBrowserMovesItsSelectionWithinTheEntries) {
    TrackerModel m = model_on(ScreenId::Instrument);
    m.sample_browser_open = true;
    m.hex_entry_pending = true;
    m.move_cursor(Down);
    EXPECT_EQ(m.browser_index, 0u);  // no entries: nothing to move to
    m.browser_entries = {{"..", "samples", true},
                         {"a.wav", "samples/drums/a.wav", false},
                         {"b.wav", "samples/drums/b.wav", false}};
    // Three entries make 2 the last index, so the remaining Downs have no effect.
    for (int i = 0; i < 5; ++i) m.move_cursor(Down);
    EXPECT_EQ(m.browser_index, 2u);
    m.move_cursor(Up);
    EXPECT_EQ(m.browser_index, 1u);
    EXPECT_EQ(m.cursors[ScreenId::Instrument].row, 0u);
    EXPECT_TRUE(m.hex_entry_pending);  // the browser leaves the digit pair alone
}

TEST(MoveCursor, SampleBrowserLeftGoesUpAndClosesAtTheSampleRoot) {
    TrackerModel m = model_on(ScreenId::Instrument);
    m.sample_browser_open = true;
    // Two folders below the root: the first Left gives samples/drums, the second samples, and the
    // third closes the browser because there is no way further up. The index returns to 0, as the
    // old one belonged to another folder's entries.
    m.browser_dir = "samples/drums/kick";
    m.browser_index = 4;
    m.move_cursor(Left);
    EXPECT_TRUE(m.sample_browser_open);
    EXPECT_EQ(m.browser_dir, std::filesystem::path("samples/drums"));
    EXPECT_EQ(m.browser_index, 0u);
    m.move_cursor(Left);
    EXPECT_EQ(m.browser_dir, std::filesystem::path("samples"));
    m.move_cursor(Left);
    EXPECT_FALSE(m.sample_browser_open);
}

// The different spellings of the sample root must all count as the root, or Left would climb out
// of it. A trailing slash is not a level of its own, so samples/drums/ goes to samples. Folders
// elsewhere may go up as long as their path has a parent, as /data/wavs does.
TEST(BrowserParentFolder, StopsAtTheSampleRootAndAtFoldersWithoutParent) {
    EXPECT_EQ(browser_parent_folder("samples"), std::nullopt);
    EXPECT_EQ(browser_parent_folder("samples/"), std::nullopt);
    EXPECT_EQ(browser_parent_folder("./samples"), std::nullopt);
    EXPECT_EQ(browser_parent_folder("elsewhere"), std::nullopt);
    EXPECT_EQ(browser_parent_folder("/"), std::nullopt);
    EXPECT_EQ(browser_parent_folder("samples/drums/"), std::filesystem::path("samples"));
    EXPECT_EQ(browser_parent_folder("/data/wavs"), std::filesystem::path("/data"));
}

// An ordinary cursor move ends a half-typed value, because the second digit would otherwise land
// in another cell. The sample browser test above holds the exception.
TEST(MoveCursor, ClearsThePendingDigit) {
    TrackerModel m = model_on(ScreenId::Song);
    m.hex_entry_pending = true;
    m.move_cursor(Down);
    EXPECT_FALSE(m.hex_entry_pending);
}

// ---- OPT: stepping the selection ----

struct OptCase {
    ScreenId screen;
    // The pointer to member lets one loop check the four different selection fields.
    uint8_t TrackerModel::*selection;
    uint8_t start;
    Direction d;
    uint8_t expected;
};

TEST(OptDirection, StepsTheSelectionByPagesAndOnesAndClamps) {
    // Up and Down step by 0x10, Right and Left by 1. Chains and phrases end at 0xFF, so 0xF8 plus
    // 0x10 is held there; in 8 bits it would wrap to 0x08. Instruments and tables end at 0x3F, so
    // 0x3A plus 0x10 gives 0x3F and not 0x4A. At the low end, 0x05 minus 0x10 gives 0.
    const OptCase cases[] = {
        {ScreenId::Chain, &TrackerModel::active_chain, 0xF8, Up, 0xFF},
        {ScreenId::Chain, &TrackerModel::active_chain, 0x15, Down, 0x05},
        {ScreenId::Chain, &TrackerModel::active_chain, 0x00, Right, 0x01},
        {ScreenId::Chain, &TrackerModel::active_chain, 0x00, Left, 0x00},
        {ScreenId::Phrase, &TrackerModel::active_phrase, 0xF5, Up, 0xFF},
        {ScreenId::Phrase, &TrackerModel::active_phrase, 0xFF, Right, 0xFF},
        {ScreenId::Instrument, &TrackerModel::active_instrument, 0x05, Down, 0x00},
        {ScreenId::Instrument, &TrackerModel::active_instrument, 0x3A, Up, 0x3F},
        {ScreenId::Modulators, &TrackerModel::active_instrument, 0x3F, Right, 0x3F},
        {ScreenId::Modulators, &TrackerModel::active_instrument, 0x10, Left, 0x0F},
        {ScreenId::Table, &TrackerModel::active_table, 0x30, Up, 0x3F},
        {ScreenId::Table, &TrackerModel::active_table, 0x01, Left, 0x00},
    };
    for (const OptCase& c : cases) {
        TrackerModel m = model_on(c.screen);
        m.*c.selection = c.start;
        m.opt_direction(c.d);
        // The start value is widened to int because a uint8_t would be printed as a character.
        EXPECT_EQ(m.*c.selection, c.expected)
            << screen_label(c.screen) << " from " << int{c.start} << " direction " << int(c.d);
    }
}

TEST(OptDirection, ScreensWithoutASelectionIgnoreIt) {
    for (ScreenId screen : {ScreenId::Song, ScreenId::Mixer, ScreenId::Project, ScreenId::TrackFx}) {
        TrackerModel m = model_on(screen);
        // The digit pair is dropped even on a screen where the step itself does nothing.
        m.hex_entry_pending = true;
        m.opt_direction(Up);
        m.opt_direction(Right);
        EXPECT_EQ(m.active_chain, 0);
        EXPECT_EQ(m.active_phrase, 0);
        EXPECT_EQ(m.active_instrument, 0);
        EXPECT_EQ(m.active_table, 0);
        EXPECT_EQ(m.active_screen, screen);
        EXPECT_FALSE(m.hex_entry_pending);
    }
}

// ---- EDT: stepping the value ----

TEST(EditDirection, StepsOctavesOnNotesAndHexDigitsElsewhere) {
    TrackerModel m = model_on(ScreenId::Phrase);
    // The note cell is empty, so the edit starts from the last entered value 0x30 and Up adds an
    // octave of 12, giving 0x3C. Two Downs take off 24 and give 0x24, and Right adds a single
    // semitone.
    m.last_entered_value = 0x30;
    m.edit_direction(Up);
    EXPECT_EQ(m.project.phrases[0][0].note, 0x3C);
    m.edit_direction(Down);
    m.edit_direction(Down);
    EXPECT_EQ(m.project.phrases[0][0].note, 0x24);
    m.edit_direction(Right);
    EXPECT_EQ(m.project.phrases[0][0].note, 0x25);

    // On the velocity column Up is worth a hex digit and not an octave: 0x30 becomes 0x40, and
    // Left takes off 1. The last entered value is set again so that this empty cell has a known
    // start too.
    m.cursors[ScreenId::Phrase].col = PHRASE_COL_VELOCITY;
    m.last_entered_value = 0x30;
    m.edit_direction(Up);
    EXPECT_EQ(m.project.phrases[0][0].velocity, 0x40);
    m.edit_direction(Left);
    EXPECT_EQ(m.project.phrases[0][0].velocity, 0x3F);
}

}  // namespace
}  // namespace kilnmoth
