#include <gtest/gtest.h>

#include "state/default_arrangement.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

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
            const OptByte expected = (r < 4 && t < 4) ? OptByte(static_cast<uint8_t>(t)) : std::nullopt;
            ASSERT_EQ(p.song_chains[r][t], expected) << "row " << r << " track " << t;
        }
    }
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(p.chains[n][0], (ChainRow{static_cast<uint8_t>(n), 0}));
        EXPECT_EQ(p.chains[n][1], (ChainRow{static_cast<uint8_t>(n), 0}));
        EXPECT_EQ(p.chains[n][2], ChainRow{});
    }
    EXPECT_EQ(p.chains[0x10][0], ChainRow{});
}

TEST(DefaultArrangement, InstrumentsTakeTheirTabledBytesAndKeepTheRest) {
    const ProjectData p = demo();
    const InstrumentSlot fresh{};
    struct Row {
        int n;
        std::array<uint8_t, 10> bytes;  // engine, a, b, c, d, filter, cutoff, resonance, amp, pan
    };
    for (const Row& row : {Row{0x00, {4, 0x06, 0x00, 0xFF, 0x80, 0, 0xEC, 0x18, 0xE0, 0x80}},
                           Row{0x06, {2, 0x01, 0x78, 0x90, 0x58, 2, 0xC0, 0x50, 0xC4, 0x68}},
                           Row{0x0E, {4, 0x00, 0x20, 0xFF, 0x80, 0, 0xE8, 0x20, 0xD8, 0x80}},
                           Row{0x0F, {3, 0x07, 0x98, 0x50, 0xE8, 3, 0xC0, 0x68, 0xB8, 0xB8}}}) {
        const InstrumentSlot& i = p.instruments[row.n];
        const std::array<uint8_t, 10> got = {i.engine,      i.param_a, i.param_b,   i.param_c, i.param_d,
                                             i.filter_type, i.cutoff,  i.resonance, i.amp,     i.pan};
        EXPECT_EQ(got, row.bytes) << "instrument " << row.n;
        EXPECT_EQ(i.transpose, fresh.transpose);
        EXPECT_EQ(i.table_tic, fresh.table_tic);
        EXPECT_EQ(i.send_chorus, fresh.send_chorus);
        EXPECT_EQ(i.send_reverb, fresh.send_reverb);
    }
    EXPECT_EQ(p.instruments[0x10], fresh);

    // Modulator sets A..E: only the listed groups change.
    const auto& a = p.instruments[0x00].modulators;
    EXPECT_EQ(a[0], (ModulatorGroup{0x01, 0xFF, 0x00, 0x80, 0xE4}));
    EXPECT_EQ(a[1], fresh.modulators[1]);
    const auto& b = p.instruments[0x01].modulators;
    EXPECT_EQ(b[1], (ModulatorGroup{0x02, 0x88, 0x02, 0x30, 0x22}));
    EXPECT_EQ(b[2], fresh.modulators[2]);
    const auto& c = p.instruments[0x07].modulators;
    EXPECT_EQ(c[2], (ModulatorGroup{0x05, 0x58, 0x00, 0x24, 0x00}));
    EXPECT_EQ(c[1], fresh.modulators[1]);
    const auto& d = p.instruments[0x0A].modulators;
    EXPECT_EQ(d[1], (ModulatorGroup{0x03, 0xE0, 0x00, 0x14, 0x01}));
    const auto& e = p.instruments[0x0C].modulators;
    EXPECT_EQ(e[0], (ModulatorGroup{0x01, 0xFF, 0x01, 0x1E, 0x02}));
    EXPECT_EQ(e[1], fresh.modulators[1]);
}

TEST(DefaultArrangement, PhrasesUseTheirOwnInstrumentAndVelocity) {
    const ProjectData p = demo();
    // Phrase 00: slices 0..F in turn.
    for (uint8_t s = 0; s < 16; ++s) {
        EXPECT_EQ(p.phrases[0x00][s], (PhraseStep{static_cast<uint8_t>(0x30 + s), 0x76, 0x00, FxTriple{}}));
    }
    // Phrase 01: listed steps only.
    EXPECT_EQ(p.phrases[0x01][0x6], (PhraseStep{0x30, 0x6E, 0x01, FxTriple{fx(CUT, 0xC8), {}, {}}}));
    EXPECT_EQ(p.phrases[0x01][0x1], PhraseStep{});
    // Phrase 05: the second slot's cutoff rises step by step.
    EXPECT_EQ(p.phrases[0x05][0x1].fx, (FxTriple{fx(ARP, 0x47), fx(CUT, 0x87), {}}));
    EXPECT_EQ(p.phrases[0x05][0xF],
              (PhraseStep{0x46, 0x58, 0x05, FxTriple{fx(ARP, 0x47), fx(CUT, 0xE9), {}}}));
    // Phrase 07: CUT first, PAN second.
    EXPECT_EQ(p.phrases[0x07][0xC],
              (PhraseStep{0x37, 0x58, 0x07, FxTriple{fx(CUT, 0xE4), fx(PAN, 0x40), {}}}));
    // Phrase 0B: a rising run with a filter close every fourth step from 2 and a retrigger at the end.
    EXPECT_EQ(p.phrases[0x0B][0x0], (PhraseStep{0x30, 0x74, 0x0B, FxTriple{}}));
    EXPECT_EQ(p.phrases[0x0B][0x6].fx, (FxTriple{FxSlot{}, fx(CUT, 0xF0), {}}));
    EXPECT_EQ(p.phrases[0x0B][0xF], (PhraseStep{0x3F, 0x74, 0x0B, FxTriple{fx(RET, 0x12), {}, {}}}));
    // Phrase 0C: accent pattern, alternating pan, retriggers on 7 and F.
    EXPECT_EQ(p.phrases[0x0C][0x2].fx, (FxTriple{fx(VOL, 0xD8), fx(PAN, 0x68), {}}));
    EXPECT_EQ(p.phrases[0x0C][0x5].fx, (FxTriple{fx(VOL, 0x50), fx(PAN, 0x98), {}}));
    EXPECT_EQ(p.phrases[0x0C][0x7].fx, (FxTriple{fx(VOL, 0x50), fx(RET, 0x12), {}}));
    EXPECT_EQ(p.phrases[0x0C][0xF].note, 0x44);
    // Phrase 0E: pan alternates starting left.
    EXPECT_EQ(p.phrases[0x0E][0x0].fx[1], fx(PAN, 0x30));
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
    p.song_chains[4][0] = 0x40;
    p.song_chains[0][5] = 0x41;
    p.chains[0x03][5] = ChainRow{0x22, -2};
    p.phrases[0x02][1] = PhraseStep{0x50, 0x10, 0x20, FxTriple{}};
    p.tables[0][0].transpose = 5;
    p.drum_kits[3][2].decay = 0x11;
    p.mixer[2].volume = 0x10;
    p.global_fx[0] = 0x01;
    p.theme.rgb[0] = {1, 2, 3};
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
