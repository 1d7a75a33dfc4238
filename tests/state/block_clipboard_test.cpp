#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_mirror.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

using testing::EngineMirror;

// Selects from (r0, c0) to (r1, c1) by moving the cursor, as the keys do.
void select(TrackerModel& m, CellAt from, CellAt to) {
    const auto place = [&](CellAt at) {
        switch (m.active_screen) {
            case ScreenId::Song:
                m.cursors[ScreenId::Song].row = at.row;
                m.cursors[ScreenId::Song].col = at.col;
                break;
            case ScreenId::Chain:
                m.cursors[ScreenId::Chain].row = at.row;
                m.cursors[ScreenId::Chain].col = at.col;
                break;
            case ScreenId::Phrase:
                m.cursors[ScreenId::Phrase].row = at.row;
                m.cursors[ScreenId::Phrase].col = at.col;
                break;
            default:
                m.cursors[ScreenId::Table].row = at.row;
                m.cursors[ScreenId::Table].col = at.col;
                break;
        }
    };
    place(from);
    m.toggle_block_selection();
    place(to);
}

// ---- Paste: clipping and column keeping ----

struct PasteCase {
    const char* name;
    ScreenId screen;
    CellAt from, to;                    // the copied rectangle
    CellAt paste_at;                    // the cursor when pasting
    std::vector<CellAt> expect_filled;  // every cell that holds a pasted value afterwards
};

// A recognisable byte for every cell of a grid screen: 10 x row + column (plus one).
uint8_t marker(CellAt at) {
    return static_cast<uint8_t>(0x10 * at.row + at.col + 1);
}

void fill_markers(TrackerModel& m, CellAt from, CellAt to) {
    for (std::size_t r = from.row; r <= to.row; ++r)
        for (std::size_t c = from.col; c <= to.col; ++c) {
            const CellAt at{r, c};
            cell_field(m, m.active_screen, at)->store(m, at, marker(at));
        }
}

const PasteCase PASTE_CASES[] = {
    // The song block lands with its top-left at the cursor; the part past row 31 and track 15 drops.
    {"SongAtCursorClippedAtTheCorner", ScreenId::Song, {0, 0}, {1, 1}, {31, 15}, {{31, 15}}},
    {"SongMovesColumns", ScreenId::Song, {2, 3}, {2, 4}, {10, 0}, {{10, 0}, {10, 1}}},
    // The other grids keep the block's columns and take the cursor's row.
    {"ChainKeepsColumns", ScreenId::Chain, {0, 1}, {1, 1}, {14, 0}, {{14, 1}, {15, 1}}},
    {"PhraseKeepsColumnsClippedAtStep15",
     ScreenId::Phrase,
     {0, 3},
     {2, 4},
     {14, 0},
     {{14, 3}, {14, 4}, {15, 3}, {15, 4}}},
    {"TableKeepsColumns", ScreenId::Table, {4, 6}, {4, 7}, {0, 0}, {{0, 6}, {0, 7}}},
};

class Paste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(Paste, LandsClipsAndKeepsColumns) {
    const PasteCase& c = GetParam();
    TrackerModel m;
    m.active_screen = c.screen;
    m.active_phrase = 2;
    m.active_chain = 2;
    m.active_table = 2;
    fill_markers(m, c.from, c.to);
    select(m, c.from, c.to);
    m.copy_block();
    EXPECT_FALSE(m.block_selection);  // copying ends the selection

    // Paste into an empty object of the same kind.
    m.active_phrase = m.active_chain = m.active_table = 9;
    select(m, c.paste_at, c.paste_at);
    m.end_block_selection();
    const ProjectData before = m.project;
    EngineMirror engine(before);
    m.pending_commands.clear();
    m.paste_block();
    engine.take(m.pending_commands);
    engine.expect_matches(m.project);

    const auto shape = *block_grid_shape(c.screen);
    for (std::size_t r = 0; r < shape.rows; ++r)
        for (std::size_t col = 0; col < shape.cols; ++col) {
            const CellAt at{r, col};
            const auto& want = c.expect_filled;
            const bool filled = std::find(want.begin(), want.end(), at) != want.end();
            const OptByte got = cell_field(m, c.screen, at)->read(m, at);
            if (!filled) continue;
            // The source cell is the same offset from the block's corner.
            const std::size_t col0 = c.screen == ScreenId::Song ? c.paste_at.col : c.from.col;
            const CellAt source{c.from.row + (r - c.paste_at.row), c.from.col + (col - col0)};
            EXPECT_EQ(got, marker(source)) << r << "," << col;
        }
    // Nothing outside the landing cells changed (on the Song screen the source is in the same grid).
    TrackerModel old = m;
    old.project = before;
    std::size_t changed_cells = 0;
    for (std::size_t r = 0; r < shape.rows; ++r)
        for (std::size_t col = 0; col < shape.cols; ++col) {
            const CellAt at{r, col};
            if (cell_field(m, c.screen, at)->read(m, at) != cell_field(old, c.screen, at)->read(old, at))
                ++changed_cells;
        }
    EXPECT_EQ(changed_cells, c.expect_filled.size());
    EXPECT_EQ(m.undo_history.undo_count(), 1u);  // a paste is one step
}

INSTANTIATE_TEST_SUITE_P(Cases, Paste, ::testing::ValuesIn(PASTE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Paste, EmptyCellsPasteEmptyAndABlockFromAnotherScreenIsRefused) {
    TrackerModel m;
    m.active_screen = ScreenId::Phrase;
    m.cursors[ScreenId::Phrase].col = PHRASE_COL_NOTE;
    m.copy_block();  // the empty note under the cursor
    m.project.phrases[0][3].note = 0x30;
    m.cursors[ScreenId::Phrase].row = 3;
    m.paste_block();
    EXPECT_FALSE(m.project.phrases[0][3].note);

    m.active_screen = ScreenId::Table;
    const ProjectData before = m.project;
    m.paste_block();
    EXPECT_EQ(m.status_line, "PASTE REFUSED: PHRASE BLOCK ON TABLE SCREEN");
    EXPECT_TRUE(m.project == before);
}

TEST(Cut, ClearsTheBlockAsOneStepAndKeepsItOnTheClipboard) {
    TrackerModel m;
    m.active_screen = ScreenId::Phrase;
    m.project.phrases[0][1] = PhraseStep{0x30, 0x40, 0x01, {FxSlot{0x02, 0x10}, FxSlot{}, FxSlot{}}};
    m.project.phrases[0][2].note = 0x32;
    select(m, {1, 0}, {2, 3});  // note .. FX1 command
    m.cut_block();
    EXPECT_EQ(m.project.phrases[0][1], PhraseStep{});  // clearing a command empties its slot
    EXPECT_EQ(m.project.phrases[0][2], PhraseStep{});
    EXPECT_EQ(m.undo_history.undo_count(), 1u);
    m.undo();
    EXPECT_EQ(m.project.phrases[0][1].fx[0], (FxSlot{0x02, 0x10}));
    m.cursors[ScreenId::Phrase].row = 10;
    m.paste_block();
    EXPECT_EQ(m.project.phrases[0][10].note, 0x30);
    EXPECT_EQ(m.project.phrases[0][11].note, 0x32);
}

// ---- Clone ----

struct CloneCase {
    const char* name;
    void (*setup)(ProjectData&);
    bool deep;
    OptByte new_cell;  // song cell (0, 0) afterwards
    const char* status;
};

// Song cell (0, 0) holds chain 01, whose rows play phrases 05, 05 and 06.
void chain_01(ProjectData& p) {
    p.song_chains[0][0] = 0x01;
    p.chains[1][0].phrase = 0x05;
    p.chains[1][1].phrase = 0x05;
    p.chains[1][2] = ChainRow{0x06, -2};
    p.phrases[5][0].note = 0x30;
    p.phrases[6][0].note = 0x31;
}

const CloneCase CLONE_CASES[] = {
    {"LowestEmptyChain", chain_01, false, 0x00, "CLONED CHAIN 01 -> 00"},
    {"SkipsChainsInTheSongAndChainsWithRows",
     [](ProjectData& p) {
         chain_01(p);
         p.song_chains[31][15] = 0x00;   // empty but referenced
         p.chains[2][15].transpose = 1;  // unreferenced but not empty
     },
     false, 0x03, "CLONED CHAIN 01 -> 03"},
    {"NoEmptyChain",
     [](ProjectData& p) {
         chain_01(p);
         for (int c = 0; c < NUM_CHAINS; ++c)
             if (c != 1) p.chains[c][0].transpose = 1;
     },
     false, 0x01, "NO EMPTY CHAIN"},
    {"DeepClonesEachPhraseOnce", chain_01, true, 0x00, "DEEP-CLONED CHAIN 01 -> 00"},
    {"DeepWithoutEnoughPhrasesChangesNothing",
     [](ProjectData& p) {
         chain_01(p);
         for (int ph = 0; ph < NUM_PHRASES; ++ph)
             if (ph != 5 && ph != 6 && ph != 0x80) p.phrases[ph][0].velocity = 1;  // one free phrase only
     },
     true, 0x01, "NO EMPTY PHRASE"},
};

class Clone : public ::testing::TestWithParam<CloneCase> {};

TEST_P(Clone, PicksTheTargetOrSaysWhy) {
    const CloneCase& c = GetParam();
    TrackerModel m;
    c.setup(m.project);
    const ProjectData before = m.project;
    EngineMirror engine(before);
    m.pending_commands.clear();
    m.clone_at_cursor(c.deep);
    engine.take(m.pending_commands);
    engine.expect_matches(m.project);
    EXPECT_EQ(m.status_line, c.status);
    EXPECT_EQ(m.project.song_chains[0][0], c.new_cell);
    if (c.new_cell == 0x01) {
        EXPECT_TRUE(m.project == before);
        EXPECT_EQ(m.undo_history.undo_count(), 0u);
        return;
    }
    const Chain& copy = m.project.chains[*c.new_cell];
    EXPECT_EQ(copy[2].transpose, -2);
    if (c.deep) {
        // Phrases 05 and 06 went to the two lowest free phrases, 00 and 01.
        EXPECT_EQ(copy[0].phrase, 0x00);
        EXPECT_EQ(copy[1].phrase, 0x00);
        EXPECT_EQ(copy[2].phrase, 0x01);
        EXPECT_EQ(m.project.phrases[0], before.phrases[5]);
        EXPECT_EQ(m.project.phrases[1], before.phrases[6]);
    } else {
        EXPECT_EQ(copy, before.chains[1]);
    }
    EXPECT_EQ(m.project.chains[1], before.chains[1]);  // the original stays
    m.undo();
    EXPECT_TRUE(m.project == before);
}

INSTANTIATE_TEST_SUITE_P(Cases, Clone, ::testing::ValuesIn(CLONE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Clone, APhraseOnTheChainScreenGoesToTheLowestPhraseNoChainPlays) {
    TrackerModel m;
    chain_01(m.project);
    m.project.chains[7][3].phrase = 0x00;  // 00 is empty but played by chain 07
    m.active_screen = ScreenId::Chain;
    m.active_chain = 1;
    m.cursors[ScreenId::Chain].row = 2;
    m.clone_at_cursor(false);
    EXPECT_EQ(m.project.chains[1][2], (ChainRow{0x01, -2}));
    EXPECT_EQ(m.project.phrases[1], m.project.phrases[6]);
    EXPECT_EQ(m.status_line, "CLONED PHRASE 06 -> 01");

    m.cursors[ScreenId::Chain].col = CHAIN_COL_TRANSPOSE;
    const ProjectData before = m.project;
    m.clone_at_cursor(false);
    EXPECT_TRUE(m.project == before);
}

}  // namespace
}  // namespace kilnmoth
