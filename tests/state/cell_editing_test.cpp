/*
 * Drives a TrackerModel through the edits the keys make: writing a byte, typing hex digits,
 * stepping, clearing and tapping EDIT. Each test puts the model on a screen, sets the cursor and
 * the active object, runs the edit, then compares the stored project data with the commands queued
 * in pending_commands for the engine. The cell under the cursor decides how a value is limited and
 * which command mirrors it. Edits also share state between them, mainly last_entered_value and
 * hex_entry_pending, so the order of calls inside a test matters.
 */
#include <gtest/gtest.h>

#include "model_test_helpers.h"
#include "state/export_actions.h"
#include "state/tracker_model.h"
#include "temp_working_dir.h"

namespace kilnmoth {
namespace {

using testing::last_command;
using testing::model_on;

// Rows whose tap, step or clear runs a project or sample action that reads and writes files. The
// export stops at once (a file stands where its folder goes): rendering is tested with the project
// actions, and would only slow these tests down.
class ActionRows : public testing::TempWorkingDirTest {
  protected:
    // The file must sit exactly where the starting project's export folder would be made. If that
    // path stops matching, the export finds nothing in its way and really renders.
    ActionRows() { write_text("projects/CHIP_SYNTH_16/exports", "blocks the export"); }
};

// ---- set_current_cell_u8 / current_cell_u8 on every screen ----

struct CellCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // that GoogleTest accepts there.
    const char* name;
    ScreenId screen;
    // Runs after the model is put on its screen and before the write. It is a plain function
    // pointer, so the lambdas cannot capture; it sets fields directly and so queues no commands of
    // its own.
    void (*setup)(TrackerModel&);
    uint8_t written;
    // What the cell reads after the write. It differs from the written byte where the cell masks,
    // caps or reduces it, and is absent where the cell holds no value.
    OptByte read_back;
    void (*check)(const TrackerModel&);  // the stored field and the command that mirrors it
};

// Sets up instrument 09 as a drum kit with pad 4 selected, which is why the drum cases look at
// drum_kits[9][4]. It does not move the cursor; each case sets its own row afterwards.
void drum_page(TrackerModel& m) {
    m.active_instrument = 0x09;
    m.project.instruments[0x09].engine = ENGINE_DRUM;
    m.selected_pad = 4;
}

const CellCase CELL_CASES[] = {
    {"ProjectTempoFractionRecomputesBpm", ScreenId::Project,
     [](TrackerModel& m) {
         // The neighbouring parameters are fixed first, so the BPM in the check depends only on
         // the byte written to row 1. The zero in row 2 is there for the groove: it is the tick
         // count that must reach the engine as 1.
         m.project.project_params[0] = 0x10;
         m.project.project_params[2] = 0x00;
         m.cursors[ScreenId::Project].row = 1;
     },
     0x0F, 0x0F,
     [](const TrackerModel& m) {
         EXPECT_FLOAT_EQ(m.project.bpm, 30.5f);
         const auto* t = last_command<cmd::SetTempo>(m);
         ASSERT_NE(t, nullptr);
         EXPECT_FLOAT_EQ(t->bpm, 30.5f);
         EXPECT_EQ(t->groove_even, 1);  // 0 ticks are sent as 1
         EXPECT_EQ(t->groove_odd, 6);
     }},
    {"ProjectActionRowStoresNothing", ScreenId::Project,
     [](TrackerModel& m) { m.cursors[ScreenId::Project].row = 9; }, 0x55, std::nullopt,
     [](const TrackerModel& m) {
         // A row that only runs an action has no byte to hold, so the parameters keep their
         // defaults and the cell reads as absent. The tempo is still sent, which shows that
         // syncing does not depend on something having changed.
         EXPECT_EQ(m.project.project_params, DEFAULT_PROJECT_PARAMS);
         EXPECT_NE(last_command<cmd::SetTempo>(m), nullptr);
     }},
    {"ThemeChannel", ScreenId::Theme,
     [](TrackerModel& m) { m.cursors[ScreenId::Theme].row = 3, m.cursors[ScreenId::Theme].col = 2; }, 0x12,
     0x12,
     [](const TrackerModel& m) {
         // The row chooses the colour and the column its channel: only the third byte becomes 12,
         // and the other two keep the palette's values.
         EXPECT_EQ(m.project.theme.rgb[3], (Rgb{0xE2, 0xEA, 0x12}));
         EXPECT_TRUE(m.pending_commands.empty());  // the engine has no use for colours
     }},
    {"ThemeResetRowHasNoValue", ScreenId::Theme, [](TrackerModel& m) { m.cursors[ScreenId::Theme].row = 8; },
     0x12, std::nullopt, [](const TrackerModel& m) { EXPECT_EQ(m.project.theme, ThemePalette{}); }},
    {"MixerVolume", ScreenId::Mixer, [](TrackerModel& m) { m.cursors[ScreenId::Mixer].col = 4; }, 0x40, 0x40,
     [](const TrackerModel& m) {
         EXPECT_EQ(m.project.mixer[4].volume, 0x40);
         const auto* c = last_command<cmd::SetMixerChannel>(m);
         ASSERT_NE(c, nullptr);
         EXPECT_EQ(c->track, 4);
         // The command carries the whole channel strip, not just the volume, so the engine's copy
         // is replaced in one go.
         EXPECT_EQ(c->value, m.project.mixer[4]);
     }},
    {"MixerMuteSolo02SolosWithoutMuting", ScreenId::Mixer,
     [](TrackerModel& m) { m.cursors[ScreenId::Mixer].row = 2; }, 0x02, 0x02,
     [](const TrackerModel& m) {
         // The byte packs two flags, bit 0 for mute and bit 1 for solo, so 02 must set solo alone.
         EXPECT_FALSE(m.project.mixer[0].mute);
         EXPECT_TRUE(m.project.mixer[0].solo);
     }},
    {"MixerMuteSolo07KeepsOnlyTwoBits", ScreenId::Mixer,
     [](TrackerModel& m) { m.cursors[ScreenId::Mixer].row = 2; }, 0x07, 0x03,
     [](const TrackerModel& m) {
         // 07 masked with 03 leaves both flags set, and the cell reads back 03, not the 07 that
         // was written.
         EXPECT_TRUE(m.project.mixer[0].mute);
         EXPECT_TRUE(m.project.mixer[0].solo);
     }},
    {"MixerSendReverb", ScreenId::Mixer, [](TrackerModel& m) { m.cursors[ScreenId::Mixer].row = 5; }, 0x99,
     0x99, [](const TrackerModel& m) { EXPECT_EQ(m.project.mixer[0].send_reverb, 0x99); }},
    {"SongCell", ScreenId::Song,
     [](TrackerModel& m) { m.cursors[ScreenId::Song].row = 3, m.cursors[ScreenId::Song].col = 5; }, 0x47,
     0x47,
     [](const TrackerModel& m) {
         EXPECT_EQ(m.project.song_chains[3][5], 0x47);
         const auto* c = last_command<cmd::SetSongCell>(m);
         ASSERT_NE(c, nullptr);
         EXPECT_EQ(c->row, 3);
         EXPECT_EQ(c->track, 5);
         EXPECT_EQ(c->chain, 0x47);
     }},
    {"ChainPhrase", ScreenId::Chain,
     [](TrackerModel& m) { m.active_chain = 0x2B, m.cursors[ScreenId::Chain].row = 6; }, 0x11, 0x11,
     [](const TrackerModel& m) {
         EXPECT_EQ(m.project.chains[0x2B][6].phrase, 0x11);
         const auto* c = last_command<cmd::SetChainRow>(m);
         ASSERT_NE(c, nullptr);
         EXPECT_EQ(c->chain, 0x2B);
         EXPECT_EQ(c->row, 6);
         EXPECT_EQ(c->phrase, 0x11);
     }},
    {"ChainTransposeIsSigned", ScreenId::Chain, [](TrackerModel& m) { m.cursors[ScreenId::Chain].col = 1; },
     0xFE, 0xFE,
     [](const TrackerModel& m) {
         // Transposes are stored signed but edited as bytes: FE is 254, and 254 - 256 = -2. The
         // cell reads back as FE again.
         EXPECT_EQ(m.project.chains[0][0].transpose, -2);
         EXPECT_FALSE(m.project.chains[0][0].phrase.has_value());
         EXPECT_EQ(last_command<cmd::SetChainRow>(m)->transpose, -2);
     }},
    {"PhraseNote", ScreenId::Phrase,
     [](TrackerModel& m) { m.active_phrase = 0x80, m.cursors[ScreenId::Phrase].row = 15; }, 0x3C, 0x3C,
     [](const TrackerModel& m) {
         EXPECT_EQ(m.project.phrases[0x80][15].note, 0x3C);
         // Writing a note sets the note alone. Filling in velocity and instrument is the work of
         // tap_edit, not of a plain write.
         EXPECT_FALSE(m.project.phrases[0x80][15].velocity.has_value());
         const auto* c = last_command<cmd::SetPhraseStep>(m);
         ASSERT_NE(c, nullptr);
         EXPECT_EQ(c->phrase, 0x80);
         EXPECT_EQ(c->step, 15);
         // As with the mixer, the whole step is sent, so the command must be built after the field
         // is stored.
         EXPECT_EQ(c->value, m.project.phrases[0x80][15]);
     }},
    {"PhraseInstrument", ScreenId::Phrase, [](TrackerModel& m) { m.cursors[ScreenId::Phrase].col = 2; }, 0x45,
     0x45, [](const TrackerModel& m) { EXPECT_EQ(m.project.phrases[0][0].instrument, 0x45); }},
    {"PhraseCommandIsKeptWhole", ScreenId::Phrase,
     [](TrackerModel& m) { m.cursors[ScreenId::Phrase].col = 5; }, 0x13, 0x13,
     [](const TrackerModel& m) {
         EXPECT_EQ(m.project.phrases[0][0].fx[1], (FxSlot{0x13, 0}));  // played as CUT, stored as 13
     }},
    {"PhraseValueOnEmptySlotMakesItAnArp", ScreenId::Phrase,
     [](TrackerModel& m) { m.cursors[ScreenId::Phrase].col = 8; }, 0x37, 0x37,
     [](const TrackerModel& m) {
         // Column 8 is the value column of the third slot. The slot had no command, so storing a
         // value also gives it command 00; an occupied slot keeps its command, as the next case
         // shows.
         EXPECT_EQ(m.project.phrases[0][0].fx[2], (FxSlot{0x00, 0x37}));
     }},
    {"PhraseValueKeepsAnExistingCommand", ScreenId::Phrase,
     [](TrackerModel& m) {
         m.cursors[ScreenId::Phrase].col = 4;
         m.project.phrases[0][0].fx[0] = {0x05, 0x10};
     },
     0x60, 0x60,
     [](const TrackerModel& m) {
         EXPECT_EQ(m.project.phrases[0][0].fx[0], (FxSlot{0x05, 0x60}));
     }},
    {"InstrumentEngineIsReducedModulo7", ScreenId::Instrument,
     [](TrackerModel& m) { m.active_instrument = 2; }, 0x0A, 0x03,
     [](const TrackerModel& m) {
         // Engine numbers wrap and are not capped: 0A is 10, and 10 modulo 7 is 3.
         EXPECT_EQ(m.project.instruments[2].engine, 3);  // DETUNE
         // An instrument edit queues two commands, the instrument first and then its drum kit,
         // even when the engine is not the drum one. Tests further down therefore use SetDrumKit
         // as the sign that an instrument was synced.
         ASSERT_EQ(m.pending_commands.size(), 2u);
         const auto* inst = std::get_if<cmd::SetInstrument>(&m.pending_commands[0]);
         ASSERT_NE(inst, nullptr);
         EXPECT_EQ(inst->instrument, 2);
         EXPECT_EQ(inst->value, m.project.instruments[2]);
         const auto* kit = last_command<cmd::SetDrumKit>(m);
         ASSERT_NE(kit, nullptr);
         EXPECT_EQ(kit->instrument, 2);
     }},
    {"InstrumentTransposeIsSigned", ScreenId::Instrument,
     [](TrackerModel& m) { m.cursors[ScreenId::Instrument].row = 1; }, 0xF4, 0xF4,
     [](const TrackerModel& m) { EXPECT_EQ(m.project.instruments[0].transpose, -12); }},
    {"InstrumentTableTicZeroStoresOne", ScreenId::Instrument,
     [](TrackerModel& m) { m.cursors[ScreenId::Instrument].row = 2; }, 0x00, 0x01,
     [](const TrackerModel& m) { EXPECT_EQ(m.project.instruments[0].table_tic, 1); }},
    {"InstrumentFilterIsMasked", ScreenId::Instrument,
     [](TrackerModel& m) { m.cursors[ScreenId::Instrument].row = 7; }, 0x07, 0x03,
     [](const TrackerModel& m) { EXPECT_EQ(m.project.instruments[0].filter_type, 3); }},
    {"InstrumentSendReverb", ScreenId::Instrument,
     [](TrackerModel& m) { m.cursors[ScreenId::Instrument].row = 14; }, 0x5A, 0x5A,
     [](const TrackerModel& m) { EXPECT_EQ(m.project.instruments[0].send_reverb, 0x5A); }},
    {"DrumSelectedPadIsCapped", ScreenId::Instrument,
     [](TrackerModel& m) {
         // The rows of the instrument screen mean something else on a drum instrument: row 1 is
         // the selected pad here and the transpose elsewhere. 20 is 32, capped to the last pad,
         // 15. The choice lives in the model, not in the project.
         drum_page(m);
         m.cursors[ScreenId::Instrument].row = 1;
     },
     0x20, 0x0F, [](const TrackerModel& m) { EXPECT_EQ(m.selected_pad, 15); }},
    {"DrumPadSourceIsABoolean", ScreenId::Instrument,
     [](TrackerModel& m) {
         // The source is a flag, so 05 is stored as 1 and reads back as 1.
         drum_page(m);
         m.cursors[ScreenId::Instrument].row = 2;
     },
     0x05, 0x01, [](const TrackerModel& m) { EXPECT_EQ(m.project.drum_kits[9][4].source, 1); }},
    {"DrumModelIsCapped", ScreenId::Instrument,
     [](TrackerModel& m) {
         drum_page(m);
         m.cursors[ScreenId::Instrument].row = 3;
     },
     0x1A, 0x0F,
     [](const TrackerModel& m) {
         // 1A is 26 and is capped to 15. A mask on the low four bits would have given 0A, so this
         // value tells the two rules apart.
         EXPECT_EQ(m.project.drum_kits[9][4].model_or_slot, 0x0F);
         const auto* kit = last_command<cmd::SetDrumKit>(m);
         ASSERT_NE(kit, nullptr);
         EXPECT_EQ(kit->instrument, 9);
         EXPECT_EQ(kit->pads[4].model_or_slot, 0x0F);
     }},
    {"DrumModelOnASampledPadIsIgnored", ScreenId::Instrument,
     [](TrackerModel& m) {
         drum_page(m);
         m.cursors[ScreenId::Instrument].row = 3;
         // With source 1 the shared field model_or_slot names a sample slot, not a drum model. A
         // write through the model row must leave it alone, or the pad would silently play another
         // sample; the cell still reads the stored 7.
         m.project.drum_kits[9][4].source = 1;
         m.project.drum_kits[9][4].model_or_slot = 7;
     },
     0x02, 0x07, [](const TrackerModel& m) { EXPECT_EQ(m.project.drum_kits[9][4].model_or_slot, 7); }},
    {"DrumPadPan", ScreenId::Instrument,
     [](TrackerModel& m) {
         drum_page(m);
         m.cursors[ScreenId::Instrument].row = 8;
     },
     0x33, 0x33,
     [](const TrackerModel& m) {
         EXPECT_EQ(m.project.drum_kits[9][4].pan, 0x33);
         // On the drum page row 8 is the pan of the selected pad. The instrument has a pan of its
         // own, which must stay at 80.
         EXPECT_EQ(m.project.instruments[9].pan, 0x80);
     }},
    {"DrumFilterIsMasked", ScreenId::Instrument,
     [](TrackerModel& m) {
         drum_page(m);
         // The filter belongs to the whole instrument even on the drum page, where it sits on row
         // 9 instead of 7. 06 masked with 03 gives 2.
         m.cursors[ScreenId::Instrument].row = 9;
     },
     0x06, 0x02, [](const TrackerModel& m) { EXPECT_EQ(m.project.instruments[9].filter_type, 2); }},
    {"DrumSendDelayRow13", ScreenId::Instrument,
     [](TrackerModel& m) {
         drum_page(m);
         m.cursors[ScreenId::Instrument].row = 13;
     },
     0x44, 0x44,
     [](const TrackerModel& m) {
         EXPECT_EQ(m.project.instruments[9].send_delay, 0x44);
         // The neighbouring send keeps its value, which guards against the drum rows being off by
         // one.
         EXPECT_EQ(m.project.instruments[9].send_chorus, 0x20);
     }},
    {"TableTransposeIsSigned", ScreenId::Table, [](TrackerModel& m) { m.active_table = 0x3F; }, 0xFF, 0xFF,
     [](const TrackerModel& m) {
         // FF is 255, and 255 - 256 = -1. The command must carry the signed value, not the byte.
         EXPECT_EQ(m.project.tables[0x3F][0].transpose, -1);
         const auto* c = last_command<cmd::SetTableRow>(m);
         ASSERT_NE(c, nullptr);
         EXPECT_EQ(c->table, 0x3F);
         EXPECT_EQ(c->value.transpose, -1);
     }},
    {"TableVelocity", ScreenId::Table,
     [](TrackerModel& m) { m.cursors[ScreenId::Table].col = 1, m.cursors[ScreenId::Table].row = 9; }, 0x20,
     0x20,
     [](const TrackerModel& m) {
         EXPECT_EQ(m.project.tables[0][9].velocity, 0x20);
         EXPECT_EQ(last_command<cmd::SetTableRow>(m)->row, 9);
     }},
    {"TableValueOnEmptySlotMakesItAnArp", ScreenId::Table,
     [](TrackerModel& m) { m.cursors[ScreenId::Table].col = 5; }, 0x21, 0x21,
     [](const TrackerModel& m) {
         // Table columns are transpose, velocity, then pairs of command and value, so column 5 is
         // the value of the second slot, fx[1].
         EXPECT_EQ(m.project.tables[0][0].fx[1], (FxSlot{0x00, 0x21}));
     }},
    {"TrackFxOfTheActiveTrack", ScreenId::TrackFx,
     [](TrackerModel& m) { m.active_track = 3, m.cursors[ScreenId::TrackFx].row = 4; }, 0x70, 0x70,
     [](const TrackerModel& m) {
         // active_track chooses the block and the cursor row the parameter in it; the command then
         // sends the whole block with its track number.
         EXPECT_EQ(m.project.track_fx[3].params[4], 0x70);
         const auto* c = last_command<cmd::SetTrackFx>(m);
         ASSERT_NE(c, nullptr);
         EXPECT_EQ(c->track, 3);
         EXPECT_EQ(c->value.params[4], 0x70);
     }},
    {"GlobalFx", ScreenId::GlobalFx, [](TrackerModel& m) { m.cursors[ScreenId::GlobalFx].row = 11; }, 0x01,
     0x01,
     [](const TrackerModel& m) {
         EXPECT_EQ(m.project.global_fx[11], 0x01);
         EXPECT_EQ(last_command<cmd::SetGlobalFx>(m)->params[11], 0x01);
     }},
    {"ModulatorByteOfTheActiveInstrument", ScreenId::Modulators,
     [](TrackerModel& m) {
         // Row 2 and column 3 address modulators[2][3]. The instrument is not the first one, so a
         // write that ignored active_instrument would show.
         m.active_instrument = 0x30, m.cursors[ScreenId::Modulators].row = 2,
         m.cursors[ScreenId::Modulators].col = 3;
     },
     0x77, 0x77,
     [](const TrackerModel& m) {
         EXPECT_EQ(m.project.instruments[0x30].modulators[2][3], 0x77);
         // Modulators are stored inside the instrument, so editing one queues the same pair of
         // commands as any other instrument edit.
         ASSERT_EQ(m.pending_commands.size(), 2u);
         EXPECT_EQ(std::get<cmd::SetInstrument>(m.pending_commands[0]).instrument, 0x30);
     }},
    {"MappingHasNoCell", ScreenId::Mapping, [](TrackerModel&) {}, 0x10, std::nullopt,
     [](const TrackerModel& m) {
         // Without a cell under the cursor a write is dropped completely: nothing is stored and,
         // unlike on the project's action rows, nothing is sent.
         EXPECT_TRUE(m.pending_commands.empty());
         EXPECT_EQ(m.project, ProjectData{});
     }},
};

class CellWrites : public ::testing::TestWithParam<CellCase> {};

// The setup changes fields directly, so what the checks find in pending_commands comes from the
// one write. The readback goes through current_cell_u8 with the cursor unmoved, and must show the
// limited value, not the one passed in.
TEST_P(CellWrites, StoreWithTheCellsRulesAndMirrorToTheEngine) {
    const CellCase& c = GetParam();
    TrackerModel m = model_on(c.screen);
    c.setup(m);
    m.set_current_cell_u8(c.written);
    EXPECT_EQ(m.current_cell_u8(), c.read_back);
    c.check(m);
}

INSTANTIATE_TEST_SUITE_P(Screens, CellWrites, ::testing::ValuesIn(CELL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CurrentCell, EmptyCellsReadAbsentAndValueColumnsAlwaysPresent) {
    TrackerModel m = model_on(ScreenId::Phrase);
    for (std::size_t col = 0; col <= PHRASE_COL_MAX; ++col) {
        m.cursors[ScreenId::Phrase].col = col;
        // Effect slots start at column 3, so the value columns are 4, 6 and 8. The bound is tested
        // first because the column is unsigned, and subtracting from a smaller one would wrap
        // around. A slot's value is a plain byte and always reads, while its command can be
        // absent.
        const bool value_column = col >= PHRASE_COL_FIRST_FX && (col - PHRASE_COL_FIRST_FX) % 2 == 1;
        EXPECT_EQ(m.current_cell_u8().has_value(), value_column) << "phrase column " << col;
    }
    m.active_screen = ScreenId::Table;
    for (std::size_t col = 0; col <= TABLE_COL_MAX; ++col) {
        m.cursors[ScreenId::Table].col = col;
        // Table slots start at column 2, so their value columns are the odd ones: 3, 5 and 7.
        // Velocity is column 1, also odd but optional, so the lower bound is needed to leave it
        // out. Transpose is a plain number and is never absent.
        const bool present = col == TABLE_COL_TRANSPOSE || (col >= TABLE_COL_FIRST_FX && col % 2 == 1);
        EXPECT_EQ(m.current_cell_u8().has_value(), present) << "table column " << col;
    }
    m.active_screen = ScreenId::Song;
    EXPECT_EQ(m.current_cell_u8(), std::nullopt);
}

// ---- Hex entry ----

TEST(HexEntry, TwoDigitsOnAnEmptyCellMakeTheByte) {
    // The first digit is stored at once as the high half, with 0 for the low half of an empty
    // cell, and hex_entry_pending marks that a second digit is expected. The second digit fills
    // the low half and ends the pair: 4 gives 40, then 7 gives 47.
    TrackerModel m = model_on(ScreenId::Song);
    m.input_hex_nibble(0x4);
    EXPECT_EQ(m.project.song_chains[0][0], 0x40);
    EXPECT_TRUE(m.hex_entry_pending);
    m.input_hex_nibble(0x7);
    EXPECT_EQ(m.project.song_chains[0][0], 0x47);
    EXPECT_FALSE(m.hex_entry_pending);
    EXPECT_EQ(m.last_entered_value, 0x47);
    EXPECT_EQ(m.pending_commands.size(), 2u);  // each digit is heard at once
}

TEST(HexEntry, FirstDigitKeepsTheOldLowDigit) {
    TrackerModel m = model_on(ScreenId::Song);
    m.project.song_chains[0][0] = 0x2C;
    m.input_hex_nibble(0x4);
    // Only the high half is replaced: 2C with a 4 becomes 4C. The C stays until the second digit
    // overwrites it.
    EXPECT_EQ(m.project.song_chains[0][0], 0x4C);
    EXPECT_EQ(m.last_entered_value, 0x4C);
    m.input_hex_nibble(0x7);
    EXPECT_EQ(m.project.song_chains[0][0], 0x47);
}

TEST(HexEntry, MovingBetweenDigitsStartsANewPair) {
    TrackerModel m = model_on(ScreenId::Song);
    m.input_hex_nibble(0x4);
    m.move_cursor(Direction::Down);
    // The move ended the pair, so this 7 is a first digit again and gives 70. Had the pair
    // survived, it would have been stored as a low digit, giving 07 in the new row.
    m.input_hex_nibble(0x7);
    EXPECT_EQ(m.project.song_chains[0][0], 0x40);
    EXPECT_EQ(m.project.song_chains[1][0], 0x70);
    m.input_hex_nibble(0x1);
    EXPECT_EQ(m.project.song_chains[1][0], 0x71);
}

TEST(HexEntry, AScreenHopAbandonsThePair) {
    TrackerModel m = model_on(ScreenId::Song);
    m.input_hex_nibble(0x4);
    m.navigate_screen(Direction::Right);  // into Chain 40, named by the cell just typed
    // The half-typed 40 stays in the song cell. This 2 starts a pair of its own on the new screen,
    // so the phrase becomes 20, not 02.
    m.input_hex_nibble(0x2);
    EXPECT_EQ(m.active_chain, 0x40);
    EXPECT_EQ(m.project.chains[0x40][0].phrase, 0x20);
}

TEST(HexEntry, EngineRowReducesTheCompletedByte) {
    TrackerModel m = model_on(ScreenId::Instrument);
    m.input_hex_nibble(0x0);
    // The digits are joined to 0A before the engine rule applies: 10 modulo 7 is 3.
    m.input_hex_nibble(0xA);
    EXPECT_EQ(m.project.instruments[0].engine, 3);
    EXPECT_EQ(m.last_entered_value, 0x0A);  // the typed value, not the stored one
}

// ---- Value steps ----

TEST(EditStep, ClampsAtBothEndsOfTheByte) {
    TrackerModel m = model_on(ScreenId::Song);
    m.project.song_chains[0][0] = 0xFF;
    // 255 + 16 stops at 255, and further down 5 - 16 stops at 0. Without the limits the byte would
    // wrap and jump to the other end of the range.
    m.edit_step(16);
    EXPECT_EQ(m.project.song_chains[0][0], 0xFF);
    m.project.song_chains[0][0] = 0x05;
    m.edit_step(-16);
    // The bottom of the range is a stored 00, not an empty cell; emptying is left to clear_cell.
    EXPECT_EQ(m.project.song_chains[0][0], 0x00);
    EXPECT_EQ(m.last_entered_value, 0x00);
}

TEST(EditStep, AnAbsentCellStartsFromTheLastEnteredValue) {
    TrackerModel m = model_on(ScreenId::Chain);
    m.last_entered_value = 0x30;
    // There is no value to step from, so 30 is taken as the start and the step applied to it,
    // giving 31. The result becomes the last entered value in turn, so the next empty cell
    // continues from there.
    m.edit_step(1);
    EXPECT_EQ(m.project.chains[0][0].phrase, 0x31);
    EXPECT_EQ(m.last_entered_value, 0x31);
}

TEST(EditStep, MuteSoloRowTogglesOneFlagPerDirection) {
    TrackerModel m = model_on(ScreenId::Mixer);
    m.cursors[ScreenId::Mixer].row = MIXER_ROW_MUTE_SOLO;
    m.cursors[ScreenId::Mixer].col = 6;
    // On this row the sign picks the flag, negative for mute and positive for solo, and the size
    // of the step does not count: -16 below toggles mute back just as -1 would.
    m.edit_step(-1);
    EXPECT_TRUE(m.project.mixer[6].mute);
    EXPECT_FALSE(m.project.mixer[6].solo);
    m.edit_step(1);
    EXPECT_TRUE(m.project.mixer[6].solo);
    m.edit_step(-16);
    EXPECT_FALSE(m.project.mixer[6].mute);
    EXPECT_EQ(m.pending_commands.size(), 3u);
    EXPECT_EQ(last_command<cmd::SetMixerChannel>(m)->track, 6);
    // Toggling flags is not entering a value, so the value offered to the next empty cell stays as
    // it was.
    EXPECT_EQ(m.last_entered_value, 0);
}

TEST(EditStep, ThemeResetRowRestoresThePaletteWithoutSync) {
    TrackerModel m = model_on(ScreenId::Theme);
    m.project.theme.rgb[0] = {1, 2, 3};
    m.project.theme.rgb[7] = {4, 5, 6};
    m.cursors[ScreenId::Theme].row = THEME_ROW_RESET;
    m.edit_step(1);
    EXPECT_EQ(m.project.theme, ThemePalette{});
    // Colours are of no use to the engine, so the palette comes back without a command.
    EXPECT_TRUE(m.pending_commands.empty());
}

TEST_F(ActionRows, EditStepOnProjectActionRowsRunsTheirActionInsteadOfAValue) {
    struct RowCase {
        std::size_t row;
        const char* status_prefix;  // what the action left on the status line
    };
    // Browse and delete step the project list; save, new and export act like a tap.
    for (const RowCase& c :
         {RowCase{PROJECT_ROW_BROWSE, "SELECTED PROJECT ["}, RowCase{PROJECT_ROW_SAVE, "SAVED BUNDLE: "},
          RowCase{PROJECT_ROW_NEW, "CREATED NEW BLANK PROJECT [SONG_01]"},
          RowCase{PROJECT_ROW_DELETE, "SELECTED PROJECT ["},
          RowCase{PROJECT_ROW_EXPORT, "EXPORT ERR: MKDIR EXPORT ERR: "}}) {
        // Each row gets a new model, but all rows share the fixture's working folder, so files
        // left by the save row are there for the rows after it.
        TrackerModel m = model_on(ScreenId::Project);
        m.cursors[ScreenId::Project].row = c.row;
        // A value unlike the defaults: if the step were treated as a number edit, it would
        // overwrite this 22.
        m.last_entered_value = 0x22;
        m.edit_step(c.row == PROJECT_ROW_DELETE ? -1 : 1);
        finish_export(m);  // the export row's export runs in the background
        EXPECT_EQ(m.project.project_params, DEFAULT_PROJECT_PARAMS) << "row " << c.row;
        EXPECT_EQ(m.last_entered_value, 0x22) << "row " << c.row;
        // Only the start is compared, since the text after it depends on the project or path
        // involved.
        EXPECT_EQ(m.status_line.rfind(c.status_prefix, 0), 0u) << "row " << c.row << ": " << m.status_line;
        // Stepping the browse row changes the selected project in place; opening the browser takes
        // a tap, which a later test covers.
        EXPECT_FALSE(m.project_browser_open) << "row " << c.row;
    }
}

// The UI scale is this machine's setting: EDIT steps it by 5 % (Left/Right) or 25 % (Up/Down)
// from what is drawn, within 75..200 %; DEL goes back to following the display. No undo step,
// nothing for the engine.
TEST(EditStep, UiScaleRowStepsTheScaleAndClearFollowsTheDisplay) {
    TrackerModel m = model_on(ScreenId::Project);
    m.cursors[ScreenId::Project].row = PROJECT_ROW_UI_SCALE;
    m.display_scale_percent = 125;
    // No scale has been chosen yet, so the step starts from the display's 125 and stores 130.
    m.edit_step(1);
    EXPECT_EQ(m.ui_scale_percent, 130);
    EXPECT_EQ(m.activity_line, "UI SCALE 130%");
    // Three steps of 25 would go 155, 180, 205; the last is held at 200.
    m.edit_step(16);
    m.edit_step(16);
    m.edit_step(16);
    EXPECT_EQ(m.ui_scale_percent, 200);
    // Five steps down from 200 already reach 75, and the other three must stay there.
    for (int i = 0; i < 8; ++i) m.edit_step(-16);
    EXPECT_EQ(m.ui_scale_percent, 75);
    EXPECT_EQ(m.effective_ui_scale_percent(), 75);
    m.clear_cell();
    // Clearing removes the stored choice instead of storing 125, so a later change of display
    // scale would be followed.
    EXPECT_EQ(m.ui_scale_percent, std::nullopt);
    EXPECT_EQ(m.effective_ui_scale_percent(), 125);
    EXPECT_EQ(m.project, ProjectData{});
    EXPECT_EQ(m.undo_history.undo_count(), 0u);
    EXPECT_TRUE(m.pending_commands.empty());
}

// The device rows step through SYSTEM DEFAULT and the listed devices, both ways round; a stored
// device that is not listed counts as the default. EDIT taps forward, DEL goes back to the default.
// A setting of this machine: no undo step, nothing for the engine.
TEST(EditStep, AudioDeviceRowsCycleThroughTheListedDevices) {
    TrackerModel m = model_on(ScreenId::Project);
    m.listed_output_devices = {"BUILT-IN", "USB BOX"};
    m.listed_input_devices = {"HEADSET MIC"};
    m.cursors[ScreenId::Project].row = PROJECT_ROW_OUTPUT_DEVICE;
    m.edit_step(1);
    EXPECT_EQ(m.output_device, "BUILT-IN");
    m.tap_edit();
    EXPECT_EQ(m.output_device, "USB BOX");
    EXPECT_EQ(m.activity_line, "AUDIO OUTPUT: USB BOX");
    // A large step moves one place like a small one. From the last device it wraps round to the
    // default, and the step back below wraps the other way.
    m.edit_step(16);
    EXPECT_EQ(m.output_device, "");
    EXPECT_EQ(m.activity_line, "AUDIO OUTPUT: SYSTEM DEFAULT");
    m.edit_step(-1);
    EXPECT_EQ(m.output_device, "USB BOX");
    // An unlisted name has no place in the cycle, so the step starts at the default and lands on
    // the first listed device.
    m.output_device = "UNPLUGGED";
    m.edit_step(1);
    EXPECT_EQ(m.output_device, "BUILT-IN");
    m.clear_cell();
    EXPECT_EQ(m.output_device, "");

    m.cursors[ScreenId::Project].row = PROJECT_ROW_INPUT_DEVICE;
    m.tap_edit();
    EXPECT_EQ(m.input_device, "HEADSET MIC");
    EXPECT_EQ(m.activity_line, "AUDIO INPUT: HEADSET MIC");
    // With one listed device the cycle has two places, so the second tap is back at the default.
    // The output setting is checked too, because both rows share the stepping.
    m.tap_edit();
    EXPECT_EQ(m.input_device, "");
    EXPECT_EQ(m.output_device, "");
    EXPECT_EQ(m.project, ProjectData{});
    EXPECT_EQ(m.undo_history.undo_count(), 0u);
    EXPECT_TRUE(m.pending_commands.empty());
}

TEST(EditStep, MappingTouchesNoValue) {
    TrackerModel m = model_on(ScreenId::Mapping);
    m.edit_step(1);
    m.edit_step(-1);
    EXPECT_EQ(m.project, ProjectData{});
    EXPECT_EQ(m.last_entered_value, 0);
    EXPECT_TRUE(m.pending_commands.empty());
}

// ---- Clearing ----

TEST(ClearCell, EmptiesOptionalCellsAndZeroesTransposes) {
    TrackerModel m = model_on(ScreenId::Song);
    m.project.song_chains[0][0] = 0x05;
    m.clear_cell();
    EXPECT_FALSE(m.project.song_chains[0][0].has_value());
    const auto* song = last_command<cmd::SetSongCell>(m);
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(song->chain.has_value());

    m.active_screen = ScreenId::Chain;
    m.project.chains[0][0] = {0x07, -3};
    m.clear_cell();
    // Only the field under the cursor is cleared: the phrase goes and the transpose of -3 stays.
    // Clearing the transpose column then writes 0, since that field has no absent state, and
    // leaves a blank row.
    EXPECT_EQ(m.project.chains[0][0], (ChainRow{std::nullopt, -3}));
    m.cursors[ScreenId::Chain].col = 1;
    m.clear_cell();
    EXPECT_EQ(m.project.chains[0][0], ChainRow{});

    m.active_screen = ScreenId::Table;
    m.project.tables[0][0] = {5, 0x40, {}};
    m.clear_cell();
    EXPECT_EQ(m.project.tables[0][0].transpose, 0);
    // Clearing the transpose must not touch the velocity beside it; the second clear removes that,
    // and the row equals a default one.
    EXPECT_EQ(m.project.tables[0][0].velocity, 0x40);
    m.cursors[ScreenId::Table].col = 1;
    m.clear_cell();
    EXPECT_EQ(m.project.tables[0][0], TableRow{});
}

TEST(ClearCell, PhraseColumnsClearTheirFieldAndEffectColumnsTheWholeSlot) {
    TrackerModel m = model_on(ScreenId::Phrase);
    const PhraseStep full{0x3C, 0x64, 0x02, {FxSlot{0x03, 0x90}, FxSlot{0x05, 0x40}, FxSlot{0x01, 0x02}}};
    m.project.phrases[0][0] = full;
    m.cursors[ScreenId::Phrase].col = 1;
    m.clear_cell();
    EXPECT_FALSE(m.project.phrases[0][0].velocity.has_value());
    EXPECT_EQ(m.project.phrases[0][0].note, 0x3C);
    m.cursors[ScreenId::Phrase].col = 6;  // value column of slot 2
    m.clear_cell();
    // Clearing from the value column empties the command as well. If it zeroed the value alone,
    // the command would stay and run with value 0.
    EXPECT_EQ(m.project.phrases[0][0].fx[1], FxSlot{});
    EXPECT_EQ(m.project.phrases[0][0].fx[0], full.fx[0]);
    m.cursors[ScreenId::Phrase].col = 7;  // command column of slot 3
    m.clear_cell();
    EXPECT_EQ(m.project.phrases[0][0].fx[2], FxSlot{});
    EXPECT_EQ(last_command<cmd::SetPhraseStep>(m)->value, m.project.phrases[0][0]);
}

TEST(ClearCell, MixerRowsReturnToTheirClearValues) {
    TrackerModel m = model_on(ScreenId::Mixer);
    m.cursors[ScreenId::Mixer].col = 2;
    // Every field is set away from its clear value, so a row that failed to reset would show.
    // Seven fields are covered by six rows because mute and solo share one.
    m.project.mixer[2] = {0x10, 0x20, true, true, 0x30, 0x40, 0x50};
    for (std::size_t row = 0; row <= MIXER_ROW_MAX; ++row) {
        m.cursors[ScreenId::Mixer].row = row;
        m.clear_cell();
    }
    // The first two fields do not return to 0 but to D8 and 80; flags and sends go to off and 0.
    EXPECT_EQ(m.project.mixer[2], (ChannelStrip{0xD8, 0x80, false, false, 0, 0, 0}));
    EXPECT_EQ(m.pending_commands.size(), 6u);
}

TEST(ClearCell, EffectBlocksAndThemeReturnToDefaults) {
    TrackerModel m = model_on(ScreenId::TrackFx);
    m.active_track = 5;
    m.cursors[ScreenId::TrackFx].row = 3;
    // The whole block is filled with a foreign value, so the check on parameter 2 proves that a
    // clear resets one parameter and not all of them.
    m.project.track_fx[5].params.fill(0x11);
    m.clear_cell();
    EXPECT_EQ(m.project.track_fx[5].params[3], 0x60);
    EXPECT_EQ(m.project.track_fx[5].params[2], 0x11);

    m.active_screen = ScreenId::GlobalFx;
    m.cursors[ScreenId::GlobalFx].row = 9;
    m.project.global_fx.fill(0x11);
    m.clear_cell();
    EXPECT_EQ(m.project.global_fx[9], 0xE0);
    EXPECT_EQ(m.project.global_fx[8], 0x11);

    m.active_screen = ScreenId::Theme;
    for (Rgb& c : m.project.theme.rgb) c = {1, 1, 1};
    m.cursors[ScreenId::Theme].row = 6;
    m.clear_cell();
    EXPECT_EQ(m.project.theme.rgb[6], DEFAULT_THEME_RGB[6]);
    EXPECT_EQ(m.project.theme.rgb[5], (Rgb{1, 1, 1}));
    // On the reset row the same key restores all the colours, including those the single clear
    // left at 1, 1, 1.
    m.cursors[ScreenId::Theme].row = THEME_ROW_RESET;
    m.clear_cell();
    EXPECT_EQ(m.project.theme, ThemePalette{});
}

TEST(ClearCell, InstrumentAndModulatorCellsAreNeverCleared) {
    for (ScreenId screen : {ScreenId::Instrument, ScreenId::Modulators}) {
        TrackerModel m = model_on(screen);
        m.project.instruments[0].cutoff = 0x12;
        // This row is the cutoff on the instrument screen. The Modulators screen has its own
        // cursor, which stays where the model starts it.
        m.cursors[ScreenId::Instrument].row = 8;
        m.clear_cell();
        EXPECT_EQ(m.project.instruments[0].cutoff, 0x12);
        EXPECT_EQ(m.project.instruments[0].modulators, InstrumentSlot{}.modulators);
        // Nothing was cleared, yet the instrument is synced all the same. The clear key therefore
        // has an effect here, if only a repeated command.
        EXPECT_NE(last_command<cmd::SetDrumKit>(m), nullptr);
    }
}

TEST(ClearCell, OpenSampleBrowserOnlyCloses) {
    TrackerModel m = model_on(ScreenId::Song);
    m.project.song_chains[0][0] = 0x05;
    m.sample_browser_open = true;
    m.hex_entry_pending = true;
    // An open browser takes the key for itself: it closes, and the cell beneath keeps its 05 with
    // no command queued.
    m.clear_cell();
    EXPECT_FALSE(m.sample_browser_open);
    EXPECT_EQ(m.project.song_chains[0][0], 0x05);
    EXPECT_TRUE(m.pending_commands.empty());
}

TEST_F(ActionRows, ClearCellOnTheProjectScreenClosesTheConfirmationOrRunsItsActions) {
    TrackerModel m = model_on(ScreenId::Project);
    // With the confirmation already open, clearing on the delete row closes it and also drops a
    // half-typed digit. The second model below has it closed, and there the same key on the same
    // row opens it.
    m.delete_confirm_open = true;
    m.cursors[ScreenId::Project].row = PROJECT_ROW_DELETE;
    m.hex_entry_pending = true;
    m.clear_cell();
    EXPECT_FALSE(m.delete_confirm_open);
    EXPECT_FALSE(m.hex_entry_pending);

    TrackerModel del = model_on(ScreenId::Project);
    del.cursors[ScreenId::Project].row = PROJECT_ROW_DELETE;
    del.clear_cell();
    EXPECT_TRUE(del.delete_confirm_open);
    EXPECT_TRUE(del.pending_commands.empty());  // the confirmation opened instead of a sync

    TrackerModel v = model_on(ScreenId::Project);
    v.clear_cell();
    // The tempo row has no clear value, so the parameters stay as they are, but the tempo is sent
    // again.
    EXPECT_EQ(v.project.project_params, DEFAULT_PROJECT_PARAMS);
    EXPECT_NE(last_command<cmd::SetTempo>(v), nullptr);
}

// ---- Tapping EDIT ----

TEST(TapEdit, EmptySongAndChainCellsRepeatTheLastValue) {
    TrackerModel m = model_on(ScreenId::Song);
    m.last_entered_value = 0x1D;
    m.tap_edit();
    EXPECT_EQ(m.project.song_chains[0][0], 0x1D);
    m.last_entered_value = 0x02;
    // The last entered value was changed to 02 first, so a tap that overwrote filled cells would
    // be seen here.
    m.tap_edit();
    EXPECT_EQ(m.project.song_chains[0][0], 0x1D);  // a filled cell stays

    m.active_screen = ScreenId::Chain;
    m.tap_edit();
    EXPECT_EQ(m.project.chains[0][0].phrase, 0x02);
    m.cursors[ScreenId::Chain].col = 1;
    // A transpose is always present, so there is nothing to fill and it stays 0 instead of taking
    // the last value.
    m.tap_edit();
    EXPECT_EQ(m.project.chains[0][0].transpose, 0);
    // Four taps, four commands: the two taps that changed nothing were synced as well.
    EXPECT_EQ(m.pending_commands.size(), 4u);
}

TEST(TapEdit, EmptyNoteBecomesAPlayableC5) {
    TrackerModel m = model_on(ScreenId::Phrase);
    m.active_instrument = 0x0B;
    m.tap_edit();
    // A note needs velocity and instrument to be heard, so the tap fills all three, taking the
    // instrument from active_instrument.
    EXPECT_EQ(m.project.phrases[0][0], (PhraseStep{0x3C, 0x64, 0x0B, {}}));

    m.cursors[ScreenId::Phrase].row = 1;
    m.project.phrases[0][1].velocity = 0x10;
    m.tap_edit();
    // Only missing fields are filled: the velocity of 10 survives, and the absent instrument
    // becomes 0B.
    EXPECT_EQ(m.project.phrases[0][1].velocity, 0x10);
    EXPECT_EQ(m.project.phrases[0][1].instrument, 0x0B);

    m.cursors[ScreenId::Phrase].row = 2;
    m.project.phrases[0][2].note = 0x50;
    m.tap_edit();
    // With a note already there the tap adds nothing, even though velocity and instrument are
    // absent.
    EXPECT_EQ(m.project.phrases[0][2], (PhraseStep{0x50, std::nullopt, std::nullopt, {}}));
}

TEST(TapEdit, PhraseAndTableColumnsFillOnlyWhatIsMissing) {
    TrackerModel m = model_on(ScreenId::Phrase);
    m.active_instrument = 0x21;
    m.cursors[ScreenId::Phrase].col = PHRASE_COL_VELOCITY;
    m.tap_edit();
    m.cursors[ScreenId::Phrase].col = PHRASE_COL_INSTRUMENT;
    m.tap_edit();
    m.cursors[ScreenId::Phrase].col = 6;  // value column of slot 2
    // A slot with a value and no command. The tap supplies command 00 and must keep the 44.
    m.project.phrases[0][0].fx[1].val = 0x44;
    m.tap_edit();
    EXPECT_EQ(m.project.phrases[0][0],
              (PhraseStep{std::nullopt, 0x64, 0x21, {FxSlot{}, FxSlot{0x00, 0x44}, FxSlot{}}}));

    m.active_screen = ScreenId::Table;
    m.tap_edit();  // transpose column: nothing
    EXPECT_EQ(m.project.tables[0][0], TableRow{});
    m.cursors[ScreenId::Table].col = TABLE_COL_VELOCITY;
    m.tap_edit();
    m.cursors[ScreenId::Table].col = 2;  // command column of slot 1
    // The reverse case: the command exists, so a tap on its column leaves the slot alone.
    m.project.tables[0][0].fx[0].cmd = 0x0D;
    m.tap_edit();
    EXPECT_EQ(m.project.tables[0][0], (TableRow{0, 0x64, {FxSlot{0x0D, 0}, FxSlot{}, FxSlot{}}}));
}

TEST(TapEdit, MixerAndThemeRowsRunTheirToggleAndReset) {
    TrackerModel m = model_on(ScreenId::Mixer);
    m.cursors[ScreenId::Mixer].row = MIXER_ROW_MUTE_SOLO;
    // A tap toggles mute only; solo is reached by stepping the row upward.
    m.tap_edit();
    EXPECT_TRUE(m.project.mixer[0].mute);
    m.tap_edit();
    EXPECT_FALSE(m.project.mixer[0].mute);
    EXPECT_EQ(m.pending_commands.size(), 2u);

    TrackerModel t = model_on(ScreenId::Theme);
    t.project.theme.rgb[2] = {9, 9, 9};
    // Away from the reset row a tap must not touch the palette, so the altered colour is still
    // there.
    t.tap_edit();
    EXPECT_EQ(t.project.theme.rgb[2], (Rgb{9, 9, 9}));
    t.cursors[ScreenId::Theme].row = THEME_ROW_RESET;
    t.tap_edit();
    EXPECT_EQ(t.project.theme, ThemePalette{});
    EXPECT_TRUE(t.pending_commands.empty());
}

TEST_F(ActionRows, TapEditOnProjectRowsSyncsOnlyWhereNoActionRuns) {
    struct RowCase {
        std::size_t row;
        bool syncs;
    };
    for (const RowCase& c : {RowCase{0, true}, RowCase{6, true}, RowCase{PROJECT_ROW_MIDI_CHANNEL, true},
                             RowCase{PROJECT_ROW_BROWSE, false}, RowCase{PROJECT_ROW_SAVE, false},
                             RowCase{PROJECT_ROW_NEW, false}, RowCase{PROJECT_ROW_DELETE, false},
                             RowCase{PROJECT_ROW_EXPORT, false}}) {
        TrackerModel m = model_on(ScreenId::Project);
        m.cursors[ScreenId::Project].row = c.row;
        m.tap_edit();
        // SetTempo is what a project sync queues, so its presence tells the plain value rows from
        // the rows that run an action.
        EXPECT_EQ(last_command<cmd::SetTempo>(m) != nullptr, c.syncs) << "row " << c.row;
        EXPECT_EQ(m.project_browser_open, c.row == PROJECT_ROW_BROWSE) << "row " << c.row;
    }
}

TEST(TapEdit, DeleteConfirmationOnCancelJustCloses) {
    TrackerModel m = model_on(ScreenId::Project);
    m.delete_confirm_open = true;
    m.delete_confirm_choice = 0;
    m.cursors[ScreenId::Project].row = PROJECT_ROW_SAVE;
    // The open confirmation takes the tap before the row under the cursor does. A tap on the save
    // row itself queues no SetTempo, so finding one shows that the tap did not reach it.
    m.tap_edit();
    EXPECT_FALSE(m.delete_confirm_open);
    EXPECT_NE(last_command<cmd::SetTempo>(m), nullptr);  // no save ran
}

TEST_F(ActionRows, TapEditOnSamplerAndDrumRowsRunsSampleActionsInsteadOfSyncing) {
    struct RowCase {
        uint8_t engine;
        std::size_t row;
        bool syncs;
        bool opens_browser;
    };
    // The same row does different things by engine: row 3 slices on a sampler, opens the browser
    // on a drum kit and is an ordinary value on engine 0. A row synced here is one where no sample
    // action ran.
    for (const RowCase& c :
         {RowCase{ENGINE_SAMPLER, 3, false, false}, RowCase{ENGINE_SAMPLER, 4, false, true},
          RowCase{ENGINE_SAMPLER, 6, false, false}, RowCase{ENGINE_SAMPLER, 5, true, false},
          RowCase{ENGINE_DRUM, 3, false, true}, RowCase{ENGINE_DRUM, 4, true, false},
          RowCase{0, 3, true, false}, RowCase{0, 4, true, false}}) {
        TrackerModel m = model_on(ScreenId::Instrument);
        m.project.instruments[0].engine = c.engine;
        m.cursors[ScreenId::Instrument].row = c.row;
        m.tap_edit();
        EXPECT_EQ(last_command<cmd::SetDrumKit>(m) != nullptr, c.syncs)
            << "engine " << int{c.engine} << " row " << c.row;
        EXPECT_EQ(m.sample_browser_open, c.opens_browser) << "engine " << int{c.engine} << " row " << c.row;
    }
    // Sampler row 3 slices the sample across the phrase.
    TrackerModel s = model_on(ScreenId::Instrument);
    s.project.instruments[0].engine = ENGINE_SAMPLER;
    s.cursors[ScreenId::Instrument].row = SAMPLER_ROW_AUTO_SLICE;
    s.tap_edit();
    // Slicing goes ahead even though the slot holds no sample, and targets the active phrase, 00.
    EXPECT_EQ(s.activity_line, "AUTO-SLICED [EMPTY] ACROSS PHRASE 00 (16 SLICES)");
}

TEST(TapEdit, MappingAndOpenBrowserQueueNothing) {
    TrackerModel m = model_on(ScreenId::Mapping);
    m.tap_edit();
    EXPECT_TRUE(m.pending_commands.empty());

    TrackerModel b = model_on(ScreenId::Song);
    b.sample_browser_open = true;
    b.last_entered_value = 0x09;
    // With the browser open the tap belongs to it, so the empty song cell does not receive the 09.
    b.tap_edit();
    EXPECT_FALSE(b.project.song_chains[0][0].has_value());
    EXPECT_TRUE(b.pending_commands.empty());
}

TEST(TapEdit, ClearsThePendingDigit) {
    TrackerModel m = model_on(ScreenId::Song);
    m.input_hex_nibble(0x3);
    // The cell already holds 30, so the tap changes no value, but it ends the pair. Otherwise the
    // 5 below would land in the low half and make 35.
    m.tap_edit();
    m.input_hex_nibble(0x5);
    EXPECT_EQ(m.project.song_chains[0][0], 0x50);  // a new pair, keeping the low digit 0
}

}  // namespace
}  // namespace kilnmoth
