#include "persistence/song_file_codec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kilnmoth {
namespace {

using Bytes = std::vector<uint8_t>;

// A bundle with every list empty: the record under test starts at a known offset.
ProjectBinaryBundle empty_lists_bundle() {
    ProjectBinaryBundle b;
    b.project_name = "";
    return b;
}

// name (8) + bpm (4) + params (8) + song row count (8) + chain count (8)
constexpr size_t FIRST_CHAIN_OFFSET = 36;
// ... + chain count only, no chains, + phrase count (8)
constexpr size_t FIRST_PHRASE_OFFSET = 44;

ProjectBinaryBundle decoded(const SongDecodeResult& r) {
    const auto* e = std::get_if<SongDecodeError>(&r);
    EXPECT_EQ(e, nullptr) << (e ? e->description : "");
    return e ? ProjectBinaryBundle{} : std::get<ProjectBinaryBundle>(r);
}

std::string error_of(const SongDecodeResult& r) {
    const auto* e = std::get_if<SongDecodeError>(&r);
    return e ? e->description : "";
}

// A project with something other than the default in every kind of field.
ProjectData varied_project() {
    ProjectData p;
    p.project_name = "Bass \xC3\xA9t\xC3\xA9";  // "Bass été"
    p.bpm = 133.7f;
    p.project_params = {0x85, 0x07, 0x05, 0x07, 0x02, 0x01, 0x03, 0x0A};
    p.song_chains[0][0] = 0x00;
    p.song_chains[31][15] = 0xFF;
    p.chains[1][2] = ChainRow{0x05, -2};
    p.chains[255][15] = ChainRow{std::nullopt, 7};
    p.phrases[3][4] =
        PhraseStep{0x3C, std::nullopt, 0x01, {FxSlot{0x02, 0x40}, FxSlot{}, FxSlot{0x1F, 0xFF}}};
    p.phrases[255][0].note = 0x80;
    p.instruments[63].engine = 6;
    p.instruments[63].transpose = -12;
    p.instruments[10].modulators[3] = {9, 8, 7, 6, 5};
    p.tables[5][6] = TableRow{-1, 0x7F, {FxSlot{0x00, 0x00}, FxSlot{}, FxSlot{0x0E, 0x10}}};
    p.mixer[2] = ChannelStrip{1, 2, true, true, 3, 4, 5};
    p.track_fx[15].params[11] = 0x42;
    p.global_fx[0] = 0x11;
    p.theme.rgb[7] = {1, 2, 3};
    p.drum_kits[20][15].source = 1;
    p.drum_kits[20][15].model_or_slot = 9;
    return p;
}

SampleFilenames some_sample_names() {
    SampleFilenames names;
    names[0] = "kick.wav";
    names[15] = "take_03.wav";
    return names;
}

TEST(SongFileEncode, PhraseStepWorkedExample) {
    ProjectBinaryBundle b = empty_lists_bundle();
    Phrase phrase{};
    phrase[0] = PhraseStep{0x3C, std::nullopt, 0x01, {FxSlot{0x02, 0x40}, FxSlot{}, FxSlot{}}};
    b.phrases.push_back(phrase);
    const Bytes out = encode_song_file(b);
    const Bytes expected = {0x01, 0x3C, 0x00, 0x01, 0x01, 0x01, 0x02, 0x40, 0x00, 0x00, 0x00, 0x00};
    ASSERT_GE(out.size(), FIRST_PHRASE_OFFSET + 12);
    EXPECT_EQ(Bytes(out.begin() + FIRST_PHRASE_OFFSET, out.begin() + FIRST_PHRASE_OFFSET + 12), expected);
    // The remaining 15 steps are empty: 9 bytes each.
    EXPECT_EQ(Bytes(out.begin() + FIRST_PHRASE_OFFSET + 12, out.begin() + FIRST_PHRASE_OFFSET + 21),
              Bytes(9, 0x00));
}

TEST(SongFileEncode, ChainRowWorkedExamples) {
    ProjectBinaryBundle b = empty_lists_bundle();
    Chain chain{};
    chain[0] = ChainRow{0x05, static_cast<int8_t>(0xFE)};
    b.chains.push_back(chain);
    const Bytes out = encode_song_file(b);
    EXPECT_EQ(Bytes(out.begin() + FIRST_CHAIN_OFFSET, out.begin() + FIRST_CHAIN_OFFSET + 5),
              (Bytes{0x01, 0x05, 0xFE, 0x00, 0x00}));
}

TEST(SongFileEncode, FileBeginsWithNameTempoParamsAndSongRowCount) {
    ProjectData p;
    p.project_name = "AB";
    p.bpm = 120.0f;
    const Bytes out = encode_song_file(make_project_bundle(p, {}));
    const Bytes head = {0x02, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x42, 0x00, 0x00, 0xF0, 0x42};
    ASSERT_GT(out.size(), 30u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 14), head);
    EXPECT_EQ(Bytes(out.begin() + 14, out.begin() + 22),
              Bytes(DEFAULT_PROJECT_PARAMS.begin(), DEFAULT_PROJECT_PARAMS.end()));
    EXPECT_EQ(Bytes(out.begin() + 22, out.begin() + 30), (Bytes{0x20, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SongFileEncode, SizeOfAFreshProjectAddsUpFieldByField) {
    ProjectData p;
    p.project_name = "AB";
    const ProjectBinaryBundle b = make_project_bundle(p, some_sample_names());
    const size_t expected = (8 + 2) + 4 + 8 + (8 + 32 * 16) + (8 + 256 * 32) + (8 + 256 * 144) +
                            (8 + 64 * 35) + (8 + 64 * 128) + 340 + (8 + 16 * 8 + 8 + 11) + (8 + 64 * 112) +
                            1 + 2;  // the clock source and the export settings
    EXPECT_EQ(encoded_song_size(b), expected);
    EXPECT_EQ(encode_song_file(b).size(), expected);
}

TEST(SongFileDecode, RoundTripKeepsEveryField) {
    const ProjectBinaryBundle original = make_project_bundle(varied_project(), some_sample_names());
    const Bytes bytes = encode_song_file(original);
    EXPECT_EQ(decoded(decode_project_bundle(bytes)), original);
    EXPECT_EQ(decoded(decode_song_file(bytes)), original);
}

TEST(SongFileDecode, ExtraBytesAfterTheLastFieldAreIgnored) {
    const ProjectBinaryBundle original = make_project_bundle(varied_project(), some_sample_names());
    Bytes bytes = encode_song_file(original);
    bytes.insert(bytes.end(), {0xDE, 0xAD, 0x02, 0xFF});
    EXPECT_EQ(decoded(decode_song_file(bytes)), original);
}

TEST(SongFileDecode, TheClockSourceRoundTripsAndAFileWithoutItFollowsItsOwnTempo) {
    ProjectData following = varied_project();
    following.clock_source = ClockSource::MidiIn;
    const ProjectBinaryBundle original = make_project_bundle(following, some_sample_names());
    Bytes bytes = encode_song_file(original);
    EXPECT_EQ(bytes[bytes.size() - 3], 0x01);  // then the two export settings bytes
    ProjectData loaded;
    apply_project_bundle(decoded(decode_song_file(bytes)), loaded);
    EXPECT_EQ(loaded.clock_source, ClockSource::MidiIn);

    bytes.resize(bytes.size() - 3);  // a file written before the clock source existed
    const ProjectBinaryBundle older = decoded(decode_project_bundle(bytes));
    EXPECT_EQ(older.drum_kits, original.drum_kits);
    apply_project_bundle(older, loaded);
    EXPECT_EQ(loaded.clock_source, ClockSource::Internal);
    // An unknown value from a newer or damaged file follows the song's own tempo too.
    bytes.push_back(0x07);
    apply_project_bundle(decoded(decode_project_bundle(bytes)), loaded);
    EXPECT_EQ(loaded.clock_source, ClockSource::Internal);
}

TEST(SongFileDecode, ThirteenFieldLayoutLoadsWithDefaultDrumKits) {
    ProjectBinaryBundle original = make_project_bundle(varied_project(), some_sample_names());
    Bytes bytes = encode_song_file(original);
    // An old file has no drum kit list, no clock source and no export settings.
    bytes.resize(bytes.size() - (8 + 64 * 112) - 1 - 2);

    EXPECT_FALSE(error_of(decode_project_bundle(bytes)).empty());
    const ProjectBinaryBundle legacy = decoded(decode_song_file(bytes));
    ASSERT_EQ(legacy.drum_kits.size(), 64u);
    for (const DrumKit& kit : legacy.drum_kits) EXPECT_EQ(kit, default_kit());
    original.drum_kits = legacy.drum_kits;
    EXPECT_EQ(legacy, original);
}

TEST(SongFileDecode, ExportSettingsTravelAndAFileWithoutThemGetsTheDefault) {
    ProjectData p = varied_project();
    p.export_settings = ExportSettings{4, 1};  // FLAC 24-bit at 44.1 kHz
    const Bytes bytes = encode_song_file(make_project_bundle(p, some_sample_names()));
    ASSERT_EQ(Bytes(bytes.end() - 2, bytes.end()), (Bytes{4, 1}));
    EXPECT_EQ(decoded(decode_song_file(bytes)).export_settings, (ExportSettings{4, 1}));

    // Written before the settings existed: the clock source is the last field.
    const Bytes older(bytes.begin(), bytes.end() - 2);
    const ProjectBinaryBundle back = decoded(decode_song_file(older));
    EXPECT_EQ(back.export_settings, ExportSettings{});
    EXPECT_EQ(back.drum_kits, p.drum_kits);

    // One stray byte is not a whole setting: it is ignored, as bytes after the last field are.
    Bytes stray = older;
    stray.push_back(4);
    EXPECT_EQ(decoded(decode_song_file(stray)).export_settings, ExportSettings{});
}

TEST(SongFileDecode, BadTagsBooleansAndTextFailBothLayouts) {
    const Bytes good = encode_song_file(make_project_bundle(ProjectData{}, some_sample_names()));
    const size_t name_len = ProjectData{}.project_name.size();
    const size_t first_song_cell = 8 + name_len + 4 + 8 + 8;
    const size_t first_mute = good.size() - 2 - 1 - (8 + 64 * 112) - (8 + 16 * 8 + 8 + 11) - 340 + 2;
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        const char* error_part;
    };
    for (const Case& c :
         {Case{"optional tag 2 in the song grid", first_song_cell, 2, "optional tag 2"},
          Case{"optional tag FF in the song grid", first_song_cell + 37, 0xFF, "optional tag 255"},
          Case{"mute byte 2", first_mute, 2, "boolean byte 2"},
          Case{"name byte not UTF-8", 8, 0xC0, "UTF-8"}}) {
        Bytes bad = good;
        bad[c.offset] = c.value;
        const SongDecodeResult r = decode_song_file(bad);
        EXPECT_NE(error_of(r).find(c.error_part), std::string::npos) << c.what << ": " << error_of(r);
    }
}

TEST(SongFileDecode, TruncatedFilesFail) {
    const Bytes good = encode_song_file(make_project_bundle(varied_project(), some_sample_names()));
    const size_t legacy_end = good.size() - (8 + 64 * 112) - 1 - 2;  // less the kits and what follows them
    for (size_t cut :
         {size_t{0}, size_t{1}, size_t{7}, size_t{9}, size_t{30}, good.size() / 2, legacy_end - 1}) {
        const Bytes part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        // Either a value runs past the end or a count promises more than is left.
        EXPECT_FALSE(error_of(decode_song_file(part)).empty()) << "cut at " << cut;
    }
    // Cut inside the drum kits: the older layout takes the file (its 13 fields are whole).
    const Bytes in_kits(good.begin(), good.end() - 5);
    EXPECT_EQ(decoded(decode_song_file(in_kits)).drum_kits[0], default_kit());
}

TEST(SongFileDecode, HugeCountsFailWithoutReserving) {
    // Name length 2^63, and a phrase count far beyond the bytes present.
    Bytes huge_name = {0, 0, 0, 0, 0, 0, 0, 0x80};
    EXPECT_NE(error_of(decode_song_file(huge_name)).find("exceeds"), std::string::npos);

    ProjectBinaryBundle b = empty_lists_bundle();
    Bytes bytes = encode_song_file(b);
    // The phrase count sits just before FIRST_PHRASE_OFFSET; 1000 phrases need 144 000 bytes.
    bytes[FIRST_PHRASE_OFFSET - 8] = 0xE8;
    bytes[FIRST_PHRASE_OFFSET - 7] = 0x03;
    EXPECT_NE(error_of(decode_song_file(bytes)).find("count 1000"), std::string::npos);
    for (size_t i = 0; i < 8; ++i) bytes[FIRST_PHRASE_OFFSET - 8 + i] = 0xFF;
    EXPECT_NE(error_of(decode_song_file(bytes)).find("exceeds"), std::string::npos);
}

TEST(SongFileDecode, TempoIsRawLittleEndianFloat) {
    ProjectBinaryBundle b = empty_lists_bundle();
    b.bpm = std::nanf("");
    const ProjectBinaryBundle back = decoded(decode_song_file(encode_song_file(b)));
    EXPECT_TRUE(std::isnan(back.bpm));
}

}  // namespace
}  // namespace kilnmoth
