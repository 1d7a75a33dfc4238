/*
 * Exercises the conversion between the project model and its storable bundle in both directions.
 * The apply tests start from a well-formed bundle, distort one part of it, and load it into a
 * target that often already holds other values, so that kept, reset and overwritten fields can be
 * told apart. The remaining tests cover sample names read from lists of any length, and text that
 * has to survive encoding and decoding.
 */
#include "persistence/project_binary_bundle.h"
#include "persistence/song_file_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kilnmoth {
namespace {

ProjectData project_with_marks() {
    ProjectData p;
    p.chains[7][0] = ChainRow{0x07, 0};
    p.phrases[7][0].note = 0x30;
    p.instruments[7].engine = 3;
    p.tables[7][0].transpose = 5;
    p.song_chains[5][5] = 0x42;
    p.drum_kits[7][0].level = 0x01;
    return p;
}

// The source's marks sit at other positions than the target's, so whole-project equality needs the
// old marks gone as well as the new ones copied.
TEST(ApplyProjectBundle, FullRecordReplacesEverything) {
    ProjectData source;
    source.project_name = "OTHER";
    source.bpm = 99.5f;
    source.chains[1][1] = ChainRow{0x02, 3};
    source.phrases[2][3].velocity = 0x40;
    source.instruments[4].cutoff = 0x10;
    source.tables[6][7].velocity = 0x11;
    source.mixer[0].mute = true;
    source.track_fx[1].params[0] = 0;
    source.global_fx[11] = 0;
    source.theme.rgb[0] = {9, 9, 9};
    source.drum_kits[3][3].tune = 0x20;
    source.song_chains[31][0] = 1;
    source.export_settings = ExportSettings{2, 1};

    ProjectData target = project_with_marks();
    apply_project_bundle(make_project_bundle(source, {}), target);
    EXPECT_EQ(target, source);
}

// Each field is checked on its own: {3, 9} keeps encoding 3 and only its rate falls back to 0.
TEST(ApplyProjectBundle, ExportSettingsOutOfRangeReadAsTheDefault) {
    ProjectBinaryBundle b = make_project_bundle(ProjectData{}, {});
    for (const ExportSettings stored :
         {ExportSettings{5, 0}, ExportSettings{0xFF, 2}, ExportSettings{3, 9}}) {
        b.export_settings = stored;
        ProjectData target;
        // Starts away from 0, so a 0 afterwards must come from the bundle being applied.
        target.export_settings = ExportSettings{1, 1};
        apply_project_bundle(b, target);
        EXPECT_EQ(target.export_settings.encoding, stored.encoding < 5 ? stored.encoding : 0);
        EXPECT_EQ(target.export_settings.rate, stored.rate < 2 ? stored.rate : 0);
    }
}

TEST(ApplyProjectBundle, ListsOfOtherCountsKeepTheModelsOwn) {
    const ProjectData before = project_with_marks();
    ProjectBinaryBundle b = make_project_bundle(ProjectData{}, {});
    // Longer lists are refused like shorter ones: 257 phrases are not cut down to fit.
    b.chains.resize(255);
    b.phrases.resize(257);
    b.instruments.clear();
    b.tables.resize(63);
    b.drum_kits.resize(3);
    // A refused list does not stop the rest of the bundle from being applied.
    b.mixer[4].volume = 0;

    ProjectData target = before;
    apply_project_bundle(b, target);
    EXPECT_EQ(target.chains, before.chains);
    EXPECT_EQ(target.phrases, before.phrases);
    EXPECT_EQ(target.instruments, before.instruments);
    EXPECT_EQ(target.tables, before.tables);
    // Drum kits of another count are not kept but reset.
    EXPECT_EQ(target.drum_kits, std::vector<DrumKit>(64, default_kit()));
    EXPECT_EQ(target.mixer[4].volume, 0);
    // The song grid is always cleared and refilled.
    EXPECT_FALSE(target.song_chains[5][5].has_value());
}

TEST(ApplyProjectBundle, SongRowsAreCopiedFromTheStartUpTo32) {
    ProjectBinaryBundle b = make_project_bundle(ProjectData{}, {});
    b.song_chains.assign(40, SongRow{});
    b.song_chains[0][1] = 0x10;
    b.song_chains[31][2] = 0x11;
    b.song_chains[32][3] = 0x12;
    ProjectData target = project_with_marks();
    apply_project_bundle(b, target);
    EXPECT_EQ(target.song_chains[0][1], OptByte{0x10});
    EXPECT_EQ(target.song_chains[31][2], OptByte{0x11});

    // The target is reused on purpose: row 31 still holds 0x11, so finding it empty shows that
    // rows beyond a short list are cleared.
    b.song_chains.resize(2);
    apply_project_bundle(b, target);
    EXPECT_EQ(target.song_chains[0][1], OptByte{0x10});
    EXPECT_FALSE(target.song_chains[31][2].has_value());
}

TEST(ApplyProjectBundle, TempoIsClampedNotRecomputed) {
    struct Case {
        float stored;
        float loaded;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 120.25 must come through unrounded, which the tempo bytes could not give, as their fraction
    // counts tenths.
    for (const Case& c : {Case{10.0f, 30.0f}, Case{300.0f, 255.9f}, Case{120.25f, 120.25f}, Case{-inf, 30.0f},
                          Case{inf, 255.9f}}) {
        ProjectBinaryBundle b = make_project_bundle(ProjectData{}, {});
        b.bpm = c.stored;
        ProjectData target;
        apply_project_bundle(b, target);
        EXPECT_FLOAT_EQ(target.bpm, c.loaded) << c.stored;
    }
    // A NaN cannot be clamped: the tempo bytes decide (0x64 = 100, fraction 5).
    ProjectBinaryBundle b = make_project_bundle(ProjectData{}, {});
    b.bpm = std::nanf("");
    b.project_params[0] = 0x64;
    // 100 + 5/10 gives the expected 100.5.
    b.project_params[1] = 0x05;
    ProjectData target;
    apply_project_bundle(b, target);
    EXPECT_FLOAT_EQ(target.bpm, 100.5f);
}

TEST(SlotSampleFilenames, FirstSixteenEntriesWithMissingOnesEmpty) {
    ProjectBinaryBundle b;
    b.sample_filenames = {"a.wav", "", "c.wav"};
    SampleFilenames names = slot_sample_filenames(b);
    EXPECT_EQ(names[0], "a.wav");
    EXPECT_EQ(names[2], "c.wav");
    EXPECT_EQ(names[15], "");
    b.sample_filenames.assign(20, "x.wav");
    // Entry 15 is the last one taken from the twenty, so it gets a name of its own.
    b.sample_filenames[15] = "p.wav";
    names = slot_sample_filenames(b);
    EXPECT_EQ(names[15], "p.wav");
}

TEST(MakeProjectBundle, InvalidUtf8TextIsStoredReplacedSoTheFileLoadsAgain) {
    ProjectData p;
    // FF never occurs in UTF-8, and the C3 below lacks its continuation byte; each becomes U+FFFD
    // (EF BF BD). A hex escape runs on through following hex digits, so the next character must
    // not be one.
    p.project_name = "bad\xFFname";
    SampleFilenames names;
    names[3] = "s\xC3.wav";
    const ProjectBinaryBundle b = make_project_bundle(p, names);
    EXPECT_EQ(b.project_name, "bad\xEF\xBF\xBDname");
    EXPECT_EQ(b.sample_filenames[3], "s\xEF\xBF\xBD.wav");
    ASSERT_EQ(b.sample_filenames.size(), 16u);
    const SongDecodeResult r = decode_song_file(encode_song_file(b));
    ASSERT_TRUE(std::holds_alternative<ProjectBinaryBundle>(r));
}

}  // namespace
}  // namespace kilnmoth
