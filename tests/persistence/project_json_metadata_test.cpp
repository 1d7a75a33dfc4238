/*
 * Checks the text of a project's JSON metadata: field order, indentation, number format and the
 * handling of invalid text. make_project_json_metadata gathers the values from a ProjectData and
 * the sample file names, and serialize_project_json turns them into text. If it returns anything
 * else, serialized() records a test failure and hands back an empty string. Some tests fill
 * ProjectJsonMetadata directly to set just the field they need.
 */
#include "persistence/project_json_metadata.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kilnmoth {
namespace {

std::string serialized(const ProjectJsonMetadata& meta) {
    auto r = serialize_project_json(meta);
    EXPECT_TRUE(std::holds_alternative<std::string>(r));
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "";
}

TEST(ProjectJson, ExactPrettyFormatWithoutSamples) {
    ProjectData p;
    p.project_name = "My Song #2";
    // Tracks 0 and 15 are used, track 0 in two rows, so active_tracks is 2. Chain 0 counts as a
    // chain, not as an empty cell.
    p.song_chains[0][0] = 0;
    p.song_chains[31][0] = 1;
    p.song_chains[7][15] = 2;
    p.project_params[PARAM_GROOVE_EVEN] = 5;
    p.project_params[PARAM_GROOVE_ODD] = 7;
    EXPECT_EQ(serialized(make_project_json_metadata(p, {})),
              "{\n"
              "  \"title\": \"My Song #2\",\n"
              "  \"bpm\": 128.0,\n"
              "  \"groove_even\": 5,\n"
              "  \"groove_odd\": 7,\n"
              "  \"format_version\": 1,\n"
              "  \"active_tracks\": 2,\n"
              "  \"sample_files\": []\n"
              "}");
}

TEST(ProjectJson, SampleFilesInSlotOrderWithoutEmptyOnes) {
    SampleFilenames files;
    files[2] = "b.wav";
    files[0] = "a.wav";
    const std::string text = serialized(make_project_json_metadata(ProjectData{}, files));
    EXPECT_NE(text.find("  \"sample_files\": [\n    \"a.wav\",\n    \"b.wav\"\n  ]\n}"), std::string::npos)
        << text;
}

TEST(ProjectJson, TempoInShortestFloatForm) {
    struct Case {
        float bpm;
        const char* text;
    };
    // JSON has no number for NaN or infinity, so both become null.
    for (const Case& c :
         {Case{120.1f, "120.1"}, Case{30.5f, "30.5"}, Case{255.9f, "255.9"}, Case{128.0f, "128.0"},
          Case{0.1f, "0.1"}, Case{NAN, "null"}, Case{INFINITY, "null"}}) {
        ProjectJsonMetadata meta;
        meta.bpm = c.bpm;
        const std::string text = serialized(meta);
        // The comma and line break belong to the search, so 120.1f written with extra digits, as
        // in 120.10000, would not match.
        EXPECT_NE(text.find(std::string("\"bpm\": ") + c.text + ",\n"), std::string::npos) << text;
    }
}

TEST(ProjectJson, ActiveTracksCountsTracksNotCells) {
    SongGrid song{};
    EXPECT_EQ(count_active_tracks(song), 0u);
    for (int r = 0; r < SONG_ROWS; ++r) song[r][3] = 1;
    EXPECT_EQ(count_active_tracks(song), 1u);
    for (int t = 0; t < NUM_TRACKS; ++t) song[31][t] = 0xFF;
    EXPECT_EQ(count_active_tracks(song), 16u);
}

TEST(ProjectJson, TextThatIsNotUtf8IsWrittenReplaced) {
    ProjectJsonMetadata meta;
    meta.title = "a\xFF";
    // The stray byte, and the C3 below that starts a two-byte character without finishing it, each
    // become U+FFFD (EF BF BD).
    meta.sample_files = {"s\xC3"};
    const std::string text = serialized(meta);
    EXPECT_NE(text.find("\"a\xEF\xBF\xBD\""), std::string::npos);
    EXPECT_NE(text.find("\"s\xEF\xBF\xBD\""), std::string::npos);
}

}  // namespace
}  // namespace kilnmoth
