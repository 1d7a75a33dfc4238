// The song's MIDI file, read back event by event: header, conductor, note tracks, timing in ticks.
#include <gtest/gtest.h>

#include <vector>

#include "persistence/smf_test_reader.h"
#include "persistence/song_midi_export.h"
#include "persistence/standard_midi_file.h"

namespace kilnmoth {
namespace {

using testing::parse_smf;
using testing::SmfEvent;
using testing::SmfFile;

SmfFile parsed(const ProjectData& p, int blocks) {
    const std::vector<uint8_t> bytes = song_midi_file_bytes(p, blocks);
    auto r = parse_smf(bytes);
    EXPECT_TRUE(r.file.has_value()) << r.error;
    return r.file.value_or(SmfFile{});
}

// Notes of one track as (tick, on?, key, velocity), skipping program change, pan and meta events.
struct Note {
    uint32_t tick;
    bool on;
    uint8_t key;
    uint8_t velocity;
    bool operator==(const Note&) const = default;
};
std::vector<Note> notes_of(const std::vector<SmfEvent>& track) {
    std::vector<Note> out;
    for (const SmfEvent& e : track) {
        if (e.is_note_on()) out.push_back({e.tick, true, e.data[0], e.data[1]});
        if (e.is_note_off()) out.push_back({e.tick, false, e.data[0], 0});
    }
    return out;
}

// Song row 0 of `track` plays chain `chain`, whose first row plays `phrase`.
void place(ProjectData& p, int row, int track, uint8_t chain, uint8_t phrase, int8_t chain_transpose = 0) {
    p.song_chains[row][track] = chain;
    p.chains[chain][0] = ChainRow{phrase, chain_transpose};
}

TEST(SongMidiExport, HeaderAndConductorTrack) {
    ProjectData p;
    p.bpm = 120.0f;
    const SmfFile f = parsed(p, 2);
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.track_count, 17);
    EXPECT_EQ(f.division, 96);
    ASSERT_EQ(f.tracks.size(), 17u);

    const std::vector<SmfEvent>& c = f.tracks[0];
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].meta_type, 0x51);
    EXPECT_EQ(c[0].data, (std::vector<uint8_t>{0x07, 0xA1, 0x20}));  // 500000 us per quarter
    EXPECT_EQ(c[1].meta_type, 0x58);
    EXPECT_EQ(c[1].data, (std::vector<uint8_t>{0x04, 0x02, 0x18, 0x08}));
    EXPECT_EQ(c[2].meta_type, 0x2F);
    for (const SmfEvent& e : c) EXPECT_EQ(e.tick, 0u);
}

TEST(SongMidiExport, TempoIsCountedFromThirtyBpmAndLimited) {
    struct Case {
        float bpm;
        uint32_t us;
    };
    for (const Case c :
         {Case{120.0f, 500000}, Case{10.0f, 2000000}, Case{30.0f, 2000000}, Case{128.0f, 468750},
          Case{-5.0f, 2000000}, Case{3.0e9f, 1}, Case{std::numeric_limits<float>::quiet_NaN(), 2000000}})
        EXPECT_EQ(song_midi_tempo(c.bpm), c.us) << c.bpm;
}

TEST(SongMidiExport, EmptyTrackHoldsProgramPanAndEndAfterTheRenderedRows) {
    ProjectData p;
    p.instruments[3].param_b = 0xC5;  // program is masked to 7 bits: 45
    p.mixer[3].pan = 0xFF;            // pan shifted right by one: 7F
    const SmfFile f = parsed(p, 2);
    const std::vector<SmfEvent>& t = f.tracks[4];
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].status, 0xC3);
    EXPECT_EQ(t[0].data, (std::vector<uint8_t>{0x45}));
    EXPECT_EQ(t[0].tick, 0u);
    EXPECT_EQ(t[1].status, 0xB3);
    EXPECT_EQ(t[1].data, (std::vector<uint8_t>{10, 0x7F}));
    EXPECT_EQ(t[1].tick, 0u);
    EXPECT_EQ(t[2].meta_type, 0x2F);
    EXPECT_EQ(t[2].tick, 768u);  // 2 blocks x 16 steps x 24 ticks
}

TEST(SongMidiExport, NotesAndAnOffMarkerGiveNoteOnsAndOffsOnTheSixteenthGrid) {
    ProjectData p;
    place(p, 0, 0, 0x00, 0x00);
    p.phrases[0][0].note = 60;
    p.phrases[0][4].note = 64;
    p.phrases[0][8].note = 0x80;  // off marker
    const SmfFile f = parsed(p, 1);
    EXPECT_EQ(notes_of(f.tracks[1]),
              (std::vector<Note>{
                  {0, true, 60, 100}, {96, false, 60, 0}, {96, true, 64, 100}, {192, false, 64, 0}}));
    EXPECT_EQ(f.tracks[1].back().tick, 384u);
    for (const SmfEvent& e : f.tracks[1])
        if (e.status != 0xFF) {
            EXPECT_EQ(e.channel(), 0);
        }
}

TEST(SongMidiExport, KeyAddsChainAndInstrumentTransposeAndVelocityIsLimited) {
    ProjectData p;
    place(p, 0, 5, 0x10, 0x20, -12);
    p.instruments[2].transpose = 7;
    Phrase& ph = p.phrases[0x20];
    ph[0] = PhraseStep{60, 0, 2, {}};             // 60 - 12 + 7; velocity 0 becomes 1
    ph[1] = PhraseStep{60, 200, 0x50, {}};        // instrument out of range: no instrument transpose
    ph[2] = PhraseStep{5, 90, std::nullopt, {}};  // 5 - 12 clamps to 0
    ph[3] = PhraseStep{std::nullopt, 90, 2, {}};  // no note: nothing happens
    ph[4] = PhraseStep{0x7F, std::nullopt, std::nullopt, {}};  // 127 - 12
    const SmfFile f = parsed(p, 1);
    const std::vector<Note> n = notes_of(f.tracks[6]);
    ASSERT_EQ(n.size(), 8u);
    EXPECT_EQ(n[0], (Note{0, true, 55, 1}));
    EXPECT_EQ(n[2], (Note{24, true, 48, 127}));
    EXPECT_EQ(n[4], (Note{48, true, 0, 90}));
    EXPECT_EQ(n[6], (Note{96, true, 115, 100}));
    EXPECT_EQ(n[7], (Note{384, false, 115, 0}));  // still sounding at the end: closed with the track
    for (const SmfEvent& e : f.tracks[6])
        if (e.status != 0xFF) {
            EXPECT_EQ(e.channel(), 5);
        }
    EXPECT_EQ(f.tracks[6].back().meta_type, 0x2F);
    EXPECT_EQ(f.tracks[6].back().tick, 384u);
}

TEST(SongMidiExport, OnlyTheChainsFirstRowAndTheRenderedRowsCount) {
    ProjectData p;
    place(p, 0, 0, 0x01, 0x02);
    p.chains[1][1] = ChainRow{0x03, 0};  // second chain row: not exported
    p.phrases[2][15].note = 40;
    p.phrases[3][0].note = 41;
    p.song_chains[1][0] = 0x04;  // chain 4 has an empty first row: 16 steps of silence
    p.chains[4][1] = ChainRow{0x02, 0};
    place(p, 2, 0, 0x01, 0x02);  // row 2 lies past the two rendered blocks
    const SmfFile f = parsed(p, 2);
    EXPECT_EQ(notes_of(f.tracks[1]), (std::vector<Note>{{360, true, 40, 100}, {768, false, 40, 0}}));
}

TEST(SongMidiExport, NoteSpanningRowsEndsWhenTheNextRowsFirstNoteStarts) {
    ProjectData p;
    place(p, 0, 0, 0x00, 0x00);
    place(p, 1, 0, 0x00, 0x00);
    p.phrases[0][2].note = 50;
    const SmfFile f = parsed(p, 2);
    EXPECT_EQ(notes_of(f.tracks[1]),
              (std::vector<Note>{
                  {48, true, 50, 100}, {432, false, 50, 0}, {432, true, 50, 100}, {768, false, 50, 0}}));
}

}  // namespace
}  // namespace kilnmoth
