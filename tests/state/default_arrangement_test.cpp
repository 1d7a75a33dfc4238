/*
 * Pins what write_default_arrangement puts into a project: song grid, chains, instruments and
 * selected phrase steps are compared with literal values. The tests that read the demo get it from
 * demo(), which runs the writer on a new ProjectData, so cells outside the demo can be compared
 * with default-constructed ones. Another test runs the writer over a project that already holds
 * edits, and the last goes through TrackerModel and must reach the same project. Changing the
 * demo's data means changing the matching literals here.
 */
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "state/default_arrangement.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

// Command bytes for the first field of an FxSlot, spelled out as numbers so that the stored bytes
// themselves are pinned.
constexpr uint8_t CUT = 3, PAN = 5, RET = 6, HOP = 7, VOL = 2, ARP = 0;

ProjectData demo() {
    ProjectData p;
    write_default_arrangement(p);
    return p;
}

FxSlot fx(uint8_t cmd, uint8_t val) {
    return FxSlot{cmd, val};
}

TEST(DefaultArrangement, FourTracksPlayChainsZeroToThreeEachPlayingItsPhraseTwice) {
    const ProjectData p = demo();
    for (int r = 0; r < SONG_ROWS; ++r) {
        for (int t = 0; t < NUM_TRACKS; ++t) {
            // The chain number follows the track, not the row: row 2 track 3 expects 3, while row
            // 2 track 4 and row 4 track 0 expect an empty cell. OptByte is written out because the
            // two arms of the conditional need a common type.
            const OptByte expected = (r < 4 && t < 4) ? OptByte(static_cast<uint8_t>(t)) : std::nullopt;
            ASSERT_EQ(p.song_chains[r][t], expected) << "row " << r << " track " << t;
        }
    }
    // All sixteen chains are filled, although the song grid places only 0 to 3.
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(p.chains[n][0], (ChainRow{static_cast<uint8_t>(n), 0}));
        EXPECT_EQ(p.chains[n][1], (ChainRow{static_cast<uint8_t>(n), 0}));
        EXPECT_EQ(p.chains[n][2], ChainRow{});
    }
    // First chain past the demo's sixteen, which must still be empty.
    EXPECT_EQ(p.chains[0x10][0], ChainRow{});
}

// The whole instrument table of the demo: every tabled byte and modulator group of instruments
// 00..0F, and every byte it does not list left at the fresh value.
TEST(DefaultArrangement, InstrumentsTakeTheirTabledBytesAndKeepTheRest) {
    const ProjectData p = demo();
    const InstrumentSlot fresh{};
    // Modulator sets, as (group index, bytes): ENV 1 is group 0, ENV 2 group 1, LFO 1 group 2.
    using Write = std::pair<int, ModulatorGroup>;
    // Groups missing from a set are expected to keep their fresh value, so this one leaves every
    // group but 0 alone.
    const std::vector<Write> A = {{0, {0x01, 0xFF, 0x00, 0x80, 0xE4}}};
    const std::vector<Write> B = {{0, {0x01, 0xFF, 0x02, 0x44, 0x64}}, {1, {0x02, 0x88, 0x02, 0x30, 0x22}}};
    const std::vector<Write> C = {{0, {0x01, 0xFF, 0x18, 0x60, 0x86}}, {2, {0x05, 0x58, 0x00, 0x24, 0x00}}};
    const std::vector<Write> D = {{0, {0x01, 0xFF, 0x01, 0x1E, 0x02}}, {1, {0x03, 0xE0, 0x00, 0x14, 0x01}}};
    const std::vector<Write> E = {{0, {0x01, 0xFF, 0x01, 0x1E, 0x02}}};
    struct Row {
        std::array<uint8_t, 10> bytes;  // engine, a, b, c, d, filter, cutoff, resonance, amp, pan
        // Points at one of the sets above, since several instruments share a set; B, for example,
        // serves 01 to 06 and 0F.
        const std::vector<Write>* modulators;
    };
    // The position in this array is the instrument number.
    const Row rows[16] = {
        {{4, 0x06, 0x00, 0xFF, 0x80, 0, 0xEC, 0x18, 0xE0, 0x80}, &A},
        {{0, 0x01, 0x80, 0x20, 0x00, 0, 0x88, 0x58, 0xC8, 0x80}, &B},
        {{1, 0x01, 0x01, 0x58, 0x20, 0, 0xCC, 0x18, 0xB0, 0x6C}, &B},
        {{3, 0x02, 0x68, 0x48, 0xC8, 0, 0xC4, 0x20, 0xAC, 0x94}, &B},
        {{0, 0x00, 0x40, 0x00, 0x00, 0, 0xE8, 0x20, 0xB8, 0x58}, &B},
        {{5, 0x00, 0x10, 0x40, 0x58, 0, 0xC8, 0x24, 0xB8, 0x80}, &B},
        {{2, 0x01, 0x78, 0x90, 0x58, 2, 0xC0, 0x50, 0xC4, 0x68}, &B},
        {{3, 0x02, 0x70, 0x58, 0xC8, 0, 0xB4, 0x24, 0xB4, 0x60}, &C},
        {{3, 0x04, 0x68, 0x48, 0xD8, 0, 0xBC, 0x24, 0xB4, 0x80}, &C},
        {{3, 0x00, 0x88, 0x60, 0xE0, 0, 0xC8, 0x28, 0xB4, 0xA0}, &C},
        {{2, 0x02, 0x90, 0x30, 0x28, 0, 0x98, 0x40, 0xEC, 0x80}, &D},
        {{4, 0x06, 0x00, 0xFF, 0x80, 0, 0xE8, 0x20, 0xE0, 0x84}, &A},
        {{0, 0x04, 0x80, 0x00, 0x00, 1, 0xDC, 0x30, 0xA8, 0x98}, &E},
        {{4, 0x06, 0x10, 0xFF, 0x80, 0, 0xE0, 0x28, 0xD8, 0x64}, &A},
        {{4, 0x00, 0x20, 0xFF, 0x80, 0, 0xE8, 0x20, 0xD8, 0x80}, &A},
        {{3, 0x07, 0x98, 0x50, 0xE8, 3, 0xC0, 0x68, 0xB8, 0xB8}, &B},
    };
    for (int n = 0; n < 16; ++n) {
        // Starting from a fresh slot means a field not assigned below must still hold its default,
        // so a stray write to it fails the comparison.
        InstrumentSlot expected = fresh;
        const auto& b = rows[n].bytes;
        expected.engine = b[0];
        expected.param_a = b[1];
        expected.param_b = b[2];
        expected.param_c = b[3];
        expected.param_d = b[4];
        expected.filter_type = b[5];
        expected.cutoff = b[6];
        expected.resonance = b[7];
        expected.amp = b[8];
        expected.pan = b[9];
        // Replaces whole groups: instrument 0A uses D, so groups 0 and 1 change and group 2 stays
        // fresh.
        for (const auto& [group, bytes] : *rows[n].modulators) expected.modulators[group] = bytes;
        EXPECT_EQ(p.instruments[n], expected) << "instrument " << n;
    }
    for (int n = 16; n < NUM_INSTRUMENTS; ++n) EXPECT_EQ(p.instruments[n], fresh) << "instrument " << n;
}

TEST(DefaultArrangement, PhrasesUseTheirOwnInstrumentAndVelocity) {
    const ProjectData p = demo();
    // Phrase 00: slices 0..F in turn.
    for (uint8_t s = 0; s < 16; ++s) {
        // The note climbs by one a step, so step 5 expects 0x35 and step F expects 0x3F.
        EXPECT_EQ(p.phrases[0x00][s], (PhraseStep{static_cast<uint8_t>(0x30 + s), 0x76, 0x00, FxTriple{}}));
    }
    // Phrase 01: listed steps only.
    EXPECT_EQ(p.phrases[0x01][0x6], (PhraseStep{0x30, 0x6E, 0x01, FxTriple{fx(CUT, 0xC8), {}, {}}}));
    // A step the phrase does not list must be entirely empty, with no instrument or velocity left
    // in it.
    EXPECT_EQ(p.phrases[0x01][0x1], PhraseStep{});
    // Phrase 05: the second slot's cutoff rises step by step.
    EXPECT_EQ(p.phrases[0x05][0x1].fx, (FxTriple{fx(ARP, 0x47), fx(CUT, 0x87), {}}));
    // Other end of the ramp: 0x87 to 0xE9 is 98 over 14 steps, an average of 7 a step.
    EXPECT_EQ(p.phrases[0x05][0xF],
              (PhraseStep{0x46, 0x58, 0x05, FxTriple{fx(ARP, 0x47), fx(CUT, 0xE9), {}}}));
    // Phrase 07: CUT first, PAN second.
    EXPECT_EQ(p.phrases[0x07][0xC],
              (PhraseStep{0x37, 0x58, 0x07, FxTriple{fx(CUT, 0xE4), fx(PAN, 0x40), {}}}));
    // Phrase 0B: a rising run with a filter close every fourth step from 2 and a retrigger at the end.
    EXPECT_EQ(p.phrases[0x0B][0x0], (PhraseStep{0x30, 0x74, 0x0B, FxTriple{}}));
    // Step 6 is the second of 2, 6, A, E. The command sits in the second slot and the first stays
    // empty, which the comparison also checks.
    EXPECT_EQ(p.phrases[0x0B][0x6].fx, (FxTriple{FxSlot{}, fx(CUT, 0xF0), {}}));
    EXPECT_EQ(p.phrases[0x0B][0xF], (PhraseStep{0x3F, 0x74, 0x0B, FxTriple{fx(RET, 0x12), {}, {}}}));
    // Phrase 0C: accent pattern, alternating pan, retriggers on 7 and F.
    EXPECT_EQ(p.phrases[0x0C][0x2].fx, (FxTriple{fx(VOL, 0xD8), fx(PAN, 0x68), {}}));
    // The two pan values lie 0x18 either side of 0x80, with 0x68 on the even step and 0x98 on the
    // odd one.
    EXPECT_EQ(p.phrases[0x0C][0x5].fx, (FxTriple{fx(VOL, 0x50), fx(PAN, 0x98), {}}));
    // Here the retrigger takes the second slot, where the neighbouring steps have their pan.
    EXPECT_EQ(p.phrases[0x0C][0x7].fx, (FxTriple{fx(VOL, 0x50), fx(RET, 0x12), {}}));
    EXPECT_EQ(p.phrases[0x0C][0xF].note, 0x44);
    // Phrase 0E: pan alternates starting left.
    EXPECT_EQ(p.phrases[0x0E][0x0].fx[1], fx(PAN, 0x30));
    // 0x30 and 0xD0 are each 0x50 away from 0x80.
    EXPECT_EQ(p.phrases[0x0E][0x2].fx[1], fx(PAN, 0xD0));
    // Phrase 0F ends with a HOP back.
    EXPECT_EQ(p.phrases[0x0F][0xF],
              (PhraseStep{0x48, 0x58, 0x0F, FxTriple{fx(HOP, 0x00), fx(VOL, 0xB0), {}}}));
    EXPECT_EQ(p.phrases[0x10][0], PhraseStep{});
}

TEST(DefaultArrangement, LeavesEverythingElseAsItWas) {
    ProjectData p;
    p.project_name = "MINE";
    p.bpm = 99.5f;
    // The seeded cells border the demo's own: the row below its four, a track to the right of
    // them, a later row of a chain it fills and a step it leaves unlisted in a phrase it writes.
    p.song_chains[4][0] = 0x40;
    p.song_chains[0][5] = 0x41;
    p.chains[0x03][5] = ChainRow{0x22, -2};
    p.phrases[0x02][1] = PhraseStep{0x50, 0x10, 0x20, FxTriple{}};
    p.tables[0][0].transpose = 5;
    p.drum_kits[3][2].decay = 0x11;
    p.mixer[2].volume = 0x10;
    p.global_fx[0] = 0x01;
    p.theme.rgb[0] = {1, 2, 3};
    // Has to be copied before the writer runs, or the comparison would be with its own result.
    ProjectData expected = p;
    write_default_arrangement(p);
    // Only the demo's own cells changed.
    expected.song_chains = p.song_chains;
    expected.chains = p.chains;
    expected.phrases = p.phrases;
    expected.instruments = p.instruments;
    EXPECT_EQ(p, expected);
    EXPECT_EQ(p.song_chains[4][0], 0x40);
    EXPECT_EQ(p.song_chains[0][5], 0x41);
    EXPECT_EQ(p.chains[0x03][5], (ChainRow{0x22, -2}));
    EXPECT_EQ(p.phrases[0x02][1], (PhraseStep{0x50, 0x10, 0x20, FxTriple{}}));
}

TEST(DefaultArrangement, ModelOperationWritesTheDemoIntoItsProject) {
    TrackerModel m;
    m.populate_default_arrangement();
    EXPECT_EQ(m.project, demo());
    EXPECT_TRUE(m.pending_commands.empty());  // the caller syncs
}

}  // namespace
}  // namespace kilnmoth
