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
    std::set<ScreenId> seen{ScreenId::Song};
    std::vector<ScreenId> todo{ScreenId::Song};
    while (!todo.empty()) {
        const ScreenId s = todo.back();
        todo.pop_back();
        for (const std::optional<ScreenId>& n : neighbors(s))
            if (n && seen.insert(*n).second) todo.push_back(*n);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(NUM_SCREENS));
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
    void (*setup)(TrackerModel&);
    void (*check)(const TrackerModel&);
};

const HopCase HOP_CASES[] = {
    {"MixerToTrackFxTakesTheMixerTrack", ScreenId::Mixer, Down, ScreenId::TrackFx,
     [](TrackerModel& m) { m.mixer_cursor_track = 7, m.song_cursor_track = 2, m.active_track = 2; },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.active_track, 7u);
         EXPECT_EQ(m.song_cursor_track, 7u);
         EXPECT_EQ(m.mixer_cursor_track, 7u);
     }},
    {"MixerToSongTakesTheMixerTrack", ScreenId::Mixer, Right, ScreenId::Song,
     [](TrackerModel& m) { m.mixer_cursor_track = 12, m.song_cursor_track = 1, m.active_track = 3; },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.active_track, 12u);
         EXPECT_EQ(m.song_cursor_track, 12u);
     }},
    {"SongToMixerSetsOnlyTheMixerCursor", ScreenId::Song, Left, ScreenId::Mixer,
     [](TrackerModel& m) { m.song_cursor_track = 5, m.active_track = 9, m.mixer_cursor_track = 1; },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.mixer_cursor_track, 5u);
         EXPECT_EQ(m.active_track, 9u);
     }},
    {"TrackFxToMixerTakesTheActiveTrack", ScreenId::TrackFx, Left, ScreenId::Mixer,
     [](TrackerModel& m) { m.active_track = 11, m.song_cursor_track = 3, m.mixer_cursor_track = 0; },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.mixer_cursor_track, 11u);
         EXPECT_EQ(m.song_cursor_track, 3u);
     }},
    {"SongToChainOnAnEmptyCellKeepsTheChain", ScreenId::Song, Right, ScreenId::Chain,
     [](TrackerModel& m) {
         m.active_chain = 0x33, m.song_cursor_row = 2, m.song_cursor_track = 4, m.mixer_cursor_track = 9;
     },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.active_chain, 0x33);
         EXPECT_EQ(m.active_track, 4u);
         EXPECT_EQ(m.mixer_cursor_track, 9u);  // drilling down sets only the active track
     }},
    {"SongToChainOpensTheChainUnderTheCursor", ScreenId::Song, Right, ScreenId::Chain,
     [](TrackerModel& m) {
         m.active_chain = 0x33, m.song_cursor_row = 2, m.song_cursor_track = 4;
         m.project.song_chains[2][4] = 0x0A;
     },
     [](const TrackerModel& m) { EXPECT_EQ(m.active_chain, 0x0A); }},
    {"ChainToPhraseOpensThePhraseOfTheRow", ScreenId::Chain, Right, ScreenId::Phrase,
     [](TrackerModel& m) {
         m.active_chain = 3, m.chain_cursor_row = 5, m.active_phrase = 0x11;
         m.project.chains[3][5].phrase = 0x42;
         m.project.chains[0][5].phrase = 0x77;  // another chain's row must not be read
     },
     [](const TrackerModel& m) { EXPECT_EQ(m.active_phrase, 0x42); }},
    {"ChainToPhraseOnAnEmptyRowKeepsThePhrase", ScreenId::Chain, Right, ScreenId::Phrase,
     [](TrackerModel& m) { m.active_chain = 3, m.chain_cursor_row = 5, m.active_phrase = 0x11; },
     [](const TrackerModel& m) { EXPECT_EQ(m.active_phrase, 0x11); }},
    {"PhraseToInstrumentReducesTheInstrumentModulo64", ScreenId::Phrase, Right, ScreenId::Instrument,
     [](TrackerModel& m) {
         m.active_phrase = 0x20, m.phrase_cursor_step = 9;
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
         m.active_track = 6, m.song_cursor_track = 2, m.mixer_cursor_track = 4, m.active_phrase = 0x50;
     },
     [](const TrackerModel& m) {
         EXPECT_EQ(m.active_track, 6u);
         EXPECT_EQ(m.song_cursor_track, 2u);
         EXPECT_EQ(m.mixer_cursor_track, 4u);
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

INSTANTIATE_TEST_SUITE_P(Hops, HopSideEffects, ::testing::ValuesIn(HOP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NavigateScreen, NoNeighbourKeepsScreenAndPendingDigit) {
    TrackerModel m = model_on(ScreenId::Song);
    m.hex_entry_pending = true;
    m.navigate_screen(Down);
    EXPECT_EQ(m.active_screen, ScreenId::Song);
    EXPECT_TRUE(m.hex_entry_pending);
}

TEST(NavigateScreen, IgnoredWhileAnOverlayIsOpen) {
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

struct CursorCase {
    ScreenId screen;
    std::size_t TrackerModel::*vertical;
    std::size_t vertical_max;
    std::size_t TrackerModel::*horizontal;  // null where left/right do something else
    std::size_t horizontal_max;
};

const CursorCase CURSOR_CASES[] = {
    {ScreenId::Mapping, &TrackerModel::mapping_cursor_row, MAPPING_ROW_MAX, nullptr, 0},
    {ScreenId::Project, &TrackerModel::project_cursor_row, PROJECT_ROW_MAX, nullptr, 0},
    {ScreenId::Theme, &TrackerModel::theme_cursor_row, 8, &TrackerModel::theme_cursor_col, 2},
    {ScreenId::Mixer, &TrackerModel::mixer_cursor_row, 5, &TrackerModel::mixer_cursor_track, 15},
    {ScreenId::Song, &TrackerModel::song_cursor_row, 31, &TrackerModel::song_cursor_track, 15},
    {ScreenId::Chain, &TrackerModel::chain_cursor_row, 15, &TrackerModel::chain_cursor_col, 1},
    {ScreenId::Phrase, &TrackerModel::phrase_cursor_step, 15, &TrackerModel::phrase_cursor_col, 8},
    {ScreenId::Instrument, &TrackerModel::inst_cursor_row, 14, nullptr, 0},
    {ScreenId::Table, &TrackerModel::table_cursor_row, 15, &TrackerModel::table_cursor_col, 7},
    {ScreenId::TrackFx, &TrackerModel::track_fx_cursor_row, 11, &TrackerModel::active_track, 15},
    {ScreenId::GlobalFx, &TrackerModel::global_fx_cursor_row, 11, nullptr, 0},
    {ScreenId::Modulators, &TrackerModel::mod_cursor_row, 3, &TrackerModel::mod_cursor_col, 4},
};

class CursorBounds : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorBounds, SaturateAtBothEndsWithoutWrappingOrHopping) {
    const CursorCase& c = GetParam();
    TrackerModel m = model_on(c.screen);
    m.move_cursor(Up);
    EXPECT_EQ(m.*c.vertical, 0u);
    for (std::size_t i = 0; i < c.vertical_max + 3; ++i) m.move_cursor(Down);
    EXPECT_EQ(m.*c.vertical, c.vertical_max);
    m.move_cursor(Up);
    EXPECT_EQ(m.*c.vertical, c.vertical_max - 1);
    if (c.horizontal) {
        m.move_cursor(Left);
        EXPECT_EQ(m.*c.horizontal, 0u);
        for (std::size_t i = 0; i < c.horizontal_max + 3; ++i) m.move_cursor(Right);
        EXPECT_EQ(m.*c.horizontal, c.horizontal_max);
    }
    EXPECT_EQ(m.active_screen, c.screen);
}

INSTANTIATE_TEST_SUITE_P(Screens, CursorBounds, ::testing::ValuesIn(CURSOR_CASES), [](const auto& info) {
    return std::string(screen_variant_name(info.param.screen));
});

TEST(MoveCursor, TrackMovesKeepSongMixerAndActiveTrackTogether) {
    for (ScreenId screen : {ScreenId::Song, ScreenId::Mixer, ScreenId::TrackFx}) {
        TrackerModel m = model_on(screen);
        for (int i = 0; i < 3; ++i) m.move_cursor(Right);
        m.move_cursor(Left);
        EXPECT_EQ(m.active_track, 2u) << screen_label(screen);
        EXPECT_EQ(m.song_cursor_track, 2u) << screen_label(screen);
        EXPECT_EQ(m.mixer_cursor_track, 2u) << screen_label(screen);
    }
}

TEST(MoveCursor, InstrumentLeftRightSelectsInstrumentAndUpDownNeverDoes) {
    TrackerModel m = model_on(ScreenId::Instrument);
    m.active_instrument = 0x3E;
    m.move_cursor(Right);
    m.move_cursor(Right);
    EXPECT_EQ(m.active_instrument, 0x3F);
    m.move_cursor(Down);
    m.move_cursor(Up);
    m.move_cursor(Down);
    EXPECT_EQ(m.active_instrument, 0x3F);
    EXPECT_EQ(m.inst_cursor_row, 1u);
    m.active_instrument = 0;
    m.move_cursor(Left);
    EXPECT_EQ(m.active_instrument, 0);
}

TEST(MoveCursor, ProjectAndGlobalFxLeftRightStepTheValue) {
    TrackerModel p = model_on(ScreenId::Project);
    p.move_cursor(Right);
    EXPECT_EQ(p.project.project_params[0], 0x81);
    EXPECT_FLOAT_EQ(p.project.bpm, 129.0f);
    EXPECT_NE(testing::last_command<cmd::SetTempo>(p), nullptr);
    EXPECT_EQ(p.project_cursor_row, 0u);

    TrackerModel g = model_on(ScreenId::GlobalFx);
    g.global_fx_cursor_row = 3;
    g.move_cursor(Left);
    EXPECT_EQ(g.project.global_fx[3], 0x3F);
    EXPECT_EQ(g.global_fx_cursor_row, 3u);
}

TEST(MoveCursor, DeleteConfirmationCapturesTheDirections) {
    TrackerModel m = model_on(ScreenId::Project);
    m.delete_confirm_open = true;
    m.project_cursor_row = 11;
    m.move_cursor(Up);
    EXPECT_EQ(m.delete_confirm_choice, 1);
    m.move_cursor(Down);
    EXPECT_EQ(m.delete_confirm_choice, 0);
    m.move_cursor(Right);
    m.move_cursor(Right);
    EXPECT_EQ(m.delete_confirm_choice, 1);
    m.move_cursor(Left);
    EXPECT_EQ(m.delete_confirm_choice, 0);
    EXPECT_EQ(m.project_cursor_row, 11u);
    EXPECT_TRUE(m.pending_commands.empty());
}

TEST(MoveCursor, ProjectListCapturesTheDirectionsAndLeftClosesIt) {
    TrackerModel m = model_on(ScreenId::Project);
    m.project_browser_open = true;
    m.project_cursor_row = 8;
    m.move_cursor(Down);
    EXPECT_EQ(m.project_cursor_row, 8u);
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
    for (int i = 0; i < 5; ++i) m.move_cursor(Down);
    EXPECT_EQ(m.browser_index, 2u);
    m.move_cursor(Up);
    EXPECT_EQ(m.browser_index, 1u);
    EXPECT_EQ(m.inst_cursor_row, 0u);
    EXPECT_TRUE(m.hex_entry_pending);  // the browser leaves the digit pair alone
}

TEST(MoveCursor, SampleBrowserLeftGoesUpAndClosesAtTheSampleRoot) {
    TrackerModel m = model_on(ScreenId::Instrument);
    m.sample_browser_open = true;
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

TEST(BrowserParentFolder, StopsAtTheSampleRootAndAtFoldersWithoutParent) {
    EXPECT_EQ(browser_parent_folder("samples"), std::nullopt);
    EXPECT_EQ(browser_parent_folder("samples/"), std::nullopt);
    EXPECT_EQ(browser_parent_folder("./samples"), std::nullopt);
    EXPECT_EQ(browser_parent_folder("elsewhere"), std::nullopt);
    EXPECT_EQ(browser_parent_folder("/"), std::nullopt);
    EXPECT_EQ(browser_parent_folder("samples/drums/"), std::filesystem::path("samples"));
    EXPECT_EQ(browser_parent_folder("/data/wavs"), std::filesystem::path("/data"));
}

TEST(MoveCursor, ClearsThePendingDigit) {
    TrackerModel m = model_on(ScreenId::Song);
    m.hex_entry_pending = true;
    m.move_cursor(Down);
    EXPECT_FALSE(m.hex_entry_pending);
}

// ---- OPT: stepping the selection ----

struct OptCase {
    ScreenId screen;
    uint8_t TrackerModel::*selection;
    uint8_t start;
    Direction d;
    uint8_t expected;
};

TEST(OptDirection, StepsTheSelectionByPagesAndOnesAndClamps) {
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
        EXPECT_EQ(m.*c.selection, c.expected)
            << screen_label(c.screen) << " from " << int{c.start} << " direction " << int(c.d);
    }
}

TEST(OptDirection, ScreensWithoutASelectionIgnoreIt) {
    for (ScreenId screen : {ScreenId::Song, ScreenId::Mixer, ScreenId::Project, ScreenId::TrackFx}) {
        TrackerModel m = model_on(screen);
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
    m.last_entered_value = 0x30;
    m.edit_direction(Up);
    EXPECT_EQ(m.project.phrases[0][0].note, 0x3C);
    m.edit_direction(Down);
    m.edit_direction(Down);
    EXPECT_EQ(m.project.phrases[0][0].note, 0x24);
    m.edit_direction(Right);
    EXPECT_EQ(m.project.phrases[0][0].note, 0x25);

    m.phrase_cursor_col = PHRASE_COL_VELOCITY;
    m.last_entered_value = 0x30;
    m.edit_direction(Up);
    EXPECT_EQ(m.project.phrases[0][0].velocity, 0x40);
    m.edit_direction(Left);
    EXPECT_EQ(m.project.phrases[0][0].velocity, 0x3F);
}

}  // namespace
}  // namespace kilnmoth
