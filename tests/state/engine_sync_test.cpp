/*
 * Checks which commands the tracker model queues for the audio engine, both when it sends the
 * whole project and when one cell is edited. Each test builds a model, changes its project or
 * cursors, calls the model's sync or edit methods and then reads pending_commands. Nothing here
 * empties that queue, so commands add up in order over a test, and both counts and positions
 * depend on every call made before them.
 */
#include <gtest/gtest.h>

#include <variant>

#include "model_test_helpers.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

using testing::last_command;
using testing::model_on;

// std::holds_alternative compiles only when T is exactly one of the variant's alternatives, so a
// wrong command type breaks the build instead of counting 0.
template <class T>
int count_of(const TrackerModel& m) {
    int n = 0;
    for (const EngineCommand& c : m.pending_commands) n += std::holds_alternative<T>(c) ? 1 : 0;
    return n;
}

TEST(FullSync, EmptyProjectQueues1186CommandsInOrder) {
    TrackerModel m;
    m.queue_full_audio_sync();
    const auto& q = m.pending_commands;
    // 1 tempo + 1 global fx + 64 x 2 for instruments + 16 x 2 for tracks + 512 song cells + 256
    // chain rows + 256 phrase steps = 1186. The check is fatal because the fixed indexes below
    // would read past the end of a shorter queue.
    ASSERT_EQ(q.size(), 1186u);
    EXPECT_TRUE(std::holds_alternative<cmd::SetTempo>(q[0]));
    EXPECT_TRUE(std::holds_alternative<cmd::SetGlobalFx>(q[1]));
    // Instruments 0..63, each followed by its kit.
    for (int i = 0; i < NUM_INSTRUMENTS; ++i) {
        // std::get throws if another command type sits at this index, so the order of types is
        // checked along with the number.
        ASSERT_EQ(std::get<cmd::SetInstrument>(q[2 + 2 * i]).instrument, i);
        ASSERT_EQ(std::get<cmd::SetDrumKit>(q[3 + 2 * i]).instrument, i);
    }
    // No table rows, then mixer strip and insert block per track.
    std::size_t at = 2 + 2 * NUM_INSTRUMENTS;
    for (int t = 0; t < NUM_TRACKS; ++t) {
        ASSERT_EQ(std::get<cmd::SetMixerChannel>(q[at++]).track, t);
        ASSERT_EQ(std::get<cmd::SetTrackFx>(q[at++]).track, t);
    }
    // All 512 song cells, row by row.
    const auto& first_cell = std::get<cmd::SetSongCell>(q[at]);
    // Row 31, track 15 is cell 31 x 16 + 15 = 511 when tracks run fastest.
    const auto& last_cell = std::get<cmd::SetSongCell>(q[at + 511]);
    EXPECT_EQ(first_cell.row, 0);
    EXPECT_EQ(last_cell.row, 31);
    EXPECT_EQ(last_cell.track, 15);
    at += 512;
    EXPECT_EQ(std::get<cmd::SetChainRow>(q[at]).chain, 0x00);
    EXPECT_EQ(std::get<cmd::SetChainRow>(q[at + 255]).chain, 0x0F);
    at += 256;
    EXPECT_EQ(std::get<cmd::SetPhraseStep>(q[at]).phrase, 0x00);
    EXPECT_EQ(std::get<cmd::SetPhraseStep>(q.back()).phrase, 0x0F);
    EXPECT_EQ(count_of<cmd::Transport>(m), 0);
}

TEST(FullSync, RowsAboveBlock0FAreSentOnlyWhenInUse) {
    TrackerModel m;
    ProjectData& p = m.project;
    p.chains[0x20][3].phrase = 0x01;      // sent
    p.chains[0x21][0].transpose = -1;     // sent
    p.phrases[0x40][7].fx[2].val = 0x33;  // a value without command plays nothing: not sent
    p.phrases[0x41][0].fx[1].cmd = 0x0F;  // sent
    p.phrases[0xFF][15].velocity = 0x10;  // sent
    p.tables[0x3F][15].velocity = 0x01;   // sent
    // Tables have no block that is sent regardless, so even table 00 needs a row in use.
    p.tables[0x00][0].fx[0].val = 0x10;   // not sent
    m.queue_full_audio_sync();
    TrackerModel fresh;
    fresh.queue_full_audio_sync();
    EXPECT_EQ(m.pending_commands.size(), fresh.pending_commands.size() + 5u);  // those five, nothing else
    EXPECT_EQ(count_of<cmd::SetTableRow>(m), 1);
    EXPECT_EQ(count_of<cmd::SetChainRow>(m), 256 + 2);
    EXPECT_EQ(count_of<cmd::SetPhraseStep>(m), 256 + 2);
    // Phrase steps go out in ascending order, so the highest step in use comes last.
    const auto* last = last_command<cmd::SetPhraseStep>(m);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->phrase, 0xFF);
    EXPECT_EQ(last->step, 15);
}

TEST(FullSync, TempoCarriesGroovesWithZeroSentAsOne) {
    TrackerModel m;
    m.project.project_params[2] = 0;
    m.project.project_params[3] = 9;
    // Set directly, without touching the tempo bytes: a full sync sends the bpm field as it
    // stands.
    m.project.bpm = 140.5f;
    m.queue_full_audio_sync();
    const auto& t = std::get<cmd::SetTempo>(m.pending_commands.front());
    EXPECT_EQ(t.groove_even, 1);
    EXPECT_EQ(t.groove_odd, 9);
    EXPECT_FLOAT_EQ(t.bpm, 140.5f);
}

TEST(Tempo, TypingTheTempoBytesRecomputesBpmAndQueuesSetTempo) {
    TrackerModel m = model_on(ScreenId::Project);
    m.input_hex_nibble(0x1);
    m.input_hex_nibble(0x0);  // 10: below 30, counts as 30
    EXPECT_FLOAT_EQ(m.project.bpm, 30.0f);
    m.move_cursor(Direction::Down);
    m.input_hex_nibble(0x0);
    m.input_hex_nibble(0xF);  // tenths byte 0F: 15 mod 10 = 5
    EXPECT_FLOAT_EQ(m.project.bpm, 30.5f);
    // One SetTempo for each of the four typed digits; moving the cursor adds none.
    ASSERT_EQ(count_of<cmd::SetTempo>(m), 4);
    EXPECT_FLOAT_EQ(last_command<cmd::SetTempo>(m)->bpm, 30.5f);

    // Any project byte recomputes, so a stale bpm from a load is replaced by the bytes' tempo.
    m.project.bpm = 99.0f;
    m.project.project_params[0] = 0x80;
    m.project.project_params[1] = 0x00;
    m.cursors[ScreenId::Project].row = 5;
    // The direct writes above leave bpm at 99 until this edit of another row recomputes it: 0x80
    // is 128, plus 0 tenths.
    m.edit_step(1);
    EXPECT_FLOAT_EQ(m.project.bpm, 128.0f);
    EXPECT_FLOAT_EQ(last_command<cmd::SetTempo>(m)->bpm, 128.0f);
}

TEST(CellSync, ThemeAndMappingEditsQueueNothing) {
    for (ScreenId screen : {ScreenId::Theme, ScreenId::Mapping}) {
        TrackerModel m = model_on(screen);
        m.set_current_cell_u8(0x42);
        m.clear_cell();
        m.sync_cell_to_audio();
        EXPECT_TRUE(m.pending_commands.empty()) << screen_label(screen);
    }
}

TEST(CellSync, CursorsPastTheirBoundsNeverIndexOutside) {
    // Cursors are public fields; a restore or a caller may leave one out of range.
    TrackerModel m = model_on(ScreenId::Song);
    // Row and column are clamped to the last cell, 31 and 15, and the queued command must name the
    // same cell as the one stored.
    m.cursors[ScreenId::Song].row = 1000;
    m.cursors[ScreenId::Song].col = 99;
    m.set_current_cell_u8(0x01);
    EXPECT_EQ(m.project.song_chains[31][15], 0x01);
    const auto* c = last_command<cmd::SetSongCell>(m);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->row, 31);
    EXPECT_EQ(c->track, 15);

    m.active_screen = ScreenId::Table;
    // The table number wraps instead of clamping: 0xC1 is 193, and 193 mod 64 = 1. Column 40 is
    // clamped to the last one, the value of the third fx.
    m.active_table = 0xC1;  // table 01
    m.cursors[ScreenId::Table].col = 40;
    m.set_current_cell_u8(0x22);
    EXPECT_EQ(m.project.tables[0x01][0].fx[2].val, 0x22);
    EXPECT_EQ(last_command<cmd::SetTableRow>(m)->table, 0x01);
}

}  // namespace
}  // namespace kilnmoth
