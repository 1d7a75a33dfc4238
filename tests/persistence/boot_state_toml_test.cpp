/*
 * Checks how the boot state is written as TOML, read back and brought into range.
 * encode_boot_state_toml() makes the text, parse_boot_state_toml() returns either a state or an
 * error, and clamp_boot_state() is a separate step the caller runs after parsing. The parser
 * refuses missing keys, wrong types and negative numbers, but lets an oversized cursor through for
 * the clamp to hold. Most tests start from varied_state() and change one thing in it or in its
 * text.
 */
#include "persistence/boot_state_toml.h"

#include <gtest/gtest.h>

#include <toml++/toml.h>

namespace kilnmoth {
namespace {

// The sample must stay inside all bounds, because one test expects the clamp to leave it
// unchanged. Where a screen sets both row and col the two differ, so swapped keys would show. The
// Mapping row is left alone since it is not stored and would break the round trip, and the
// optional settings stay unset so that the text has just the required keys.
BootStateToml varied_state() {
    BootStateToml s;
    s.last_project_dir = "projects/My_Song__2";
    s.active_screen = ScreenId::GlobalFx;
    s.active_track = 3;
    s.active_chain = 200;
    s.active_phrase = 255;
    s.active_instrument = 17;
    s.active_table = 63;
    s.cursors[ScreenId::Song].row = 31;
    s.cursors[ScreenId::Song].col = 2;
    s.cursors[ScreenId::Chain].row = 4;
    s.cursors[ScreenId::Chain].col = 1;
    s.cursors[ScreenId::Phrase].row = 5;
    s.cursors[ScreenId::Phrase].col = 8;
    s.cursors[ScreenId::Instrument].row = 14;
    s.cursors[ScreenId::Modulators].row = 3;
    s.cursors[ScreenId::Modulators].col = 4;
    s.cursors[ScreenId::Table].row = 6;
    s.cursors[ScreenId::Table].col = 7;
    s.cursors[ScreenId::Mixer].col = 9;
    s.cursors[ScreenId::Mixer].row = 5;
    s.cursors[ScreenId::TrackFx].row = 11;
    s.cursors[ScreenId::GlobalFx].row = 10;
    s.cursors[ScreenId::Project].row = 12;
    s.cursors[ScreenId::Theme].row = 8;
    s.cursors[ScreenId::Theme].col = 2;
    return s;
}

// On an error this records a failure with the parser's description and returns a default state, so
// the test goes on instead of std::get throwing.
BootStateToml parsed(std::string_view text) {
    auto r = parse_boot_state_toml(text);
    const auto* e = std::get_if<BootStateParseError>(&r);
    EXPECT_EQ(e, nullptr) << (e ? e->description : "");
    return e ? BootStateToml{} : std::get<BootStateToml>(r);
}

// An empty result means the text was accepted, so a caller that expects a rejection looks for
// words in the description or checks that it is not empty.
std::string error_of(std::string_view text) {
    auto r = parse_boot_state_toml(text);
    const auto* e = std::get_if<BootStateParseError>(&r);
    return e ? e->description : "";
}

// The encoded file with one key's line replaced (or dropped, when replacement is empty).
std::string with_line(std::string_view key, std::string_view replacement) {
    // The key must be one that varied_state() writes, and the first match in the text counts: a
    // key whose name ends another key's name would hit the wrong line.
    const std::string text = encode_boot_state_toml(varied_state());
    const std::string prefix = std::string(key) + " = ";
    const size_t start = text.find(prefix);
    EXPECT_NE(start, std::string::npos) << key;
    // The cut includes the line's newline, so a replacement has to bring its own, as in
    // "active_track = -1\n"; an empty one removes the line altogether.
    const size_t end = text.find('\n', start) + 1;
    return text.substr(0, start) + std::string(replacement) + text.substr(end);
}

TEST(BootStateToml, WritesTheTwentyFiveKeysInFixedOrder) {
    const std::string text = encode_boot_state_toml(varied_state());
    // The whole text is compared, so names and order are both fixed. Some keys do not follow the
    // field names: Song's col is written as song_cursor_track and Phrase's row as
    // phrase_cursor_step, and the mixer's col comes before its row. Screens such as Instrument and
    // Project store a row only.
    const char* expected =
        "last_project_dir = \"projects/My_Song__2\"\n"
        "active_screen = \"GlobalFx\"\n"
        "active_track = 3\n"
        "active_chain = 200\n"
        "active_phrase = 255\n"
        "active_instrument = 17\n"
        "active_table = 63\n"
        "song_cursor_row = 31\n"
        "song_cursor_track = 2\n"
        "chain_cursor_row = 4\n"
        "chain_cursor_col = 1\n"
        "phrase_cursor_step = 5\n"
        "phrase_cursor_col = 8\n"
        "inst_cursor_row = 14\n"
        "mod_cursor_row = 3\n"
        "mod_cursor_col = 4\n"
        "table_cursor_row = 6\n"
        "table_cursor_col = 7\n"
        "mixer_cursor_track = 9\n"
        "mixer_cursor_row = 5\n"
        "track_fx_cursor_row = 11\n"
        "global_fx_cursor_row = 10\n"
        "project_cursor_row = 12\n"
        "theme_cursor_row = 8\n"
        "theme_cursor_col = 2\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(parsed(text), varied_state());
}

TEST(BootStateToml, AwkwardPathsSurviveTheRoundTrip) {
    // Each path has something a quoted TOML string must escape or carry over: backslashes, both
    // kinds of quote, control characters including a newline, multi-byte UTF-8, and nothing at
    // all.
    for (const char* dir : {"C:\\Users\\me\\projects\\A", "q\"uote's", "tab\there\nnew\x7F\x01",
                            "caf\xC3\xA9/\xF0\x9F\x8E\xB5", ""}) {
        BootStateToml s = varied_state();
        s.last_project_dir = dir;
        const std::string text = encode_boot_state_toml(s);
        EXPECT_EQ(parsed(text).last_project_dir, dir);
        // toml++ agrees it is one flat table of 25 keys.
        EXPECT_EQ(toml::parse(text).size(), 25u);
    }
    BootStateToml s = varied_state();
    s.last_project_dir = "bad\xFF";
    // 0xFF cannot occur in UTF-8, and TOML text has to be UTF-8, so the byte is written as the
    // replacement character U+FFFD, EF BF BD. The file stays readable, but the original byte is
    // lost.
    EXPECT_EQ(parsed(encode_boot_state_toml(s)).last_project_dir, "bad\xEF\xBF\xBD");
}

// Each screen's cursor goes through the file by the cursor table: a value in bounds comes back as it
// was, one far past its bound is held to the bound, and the Mapping screen's row is not kept.
TEST(BootStateToml, CursorsRoundTripAndAreHeldToTheirBounds) {
    BootStateToml s = varied_state();
    s.cursors[ScreenId::Mapping].row = 7;
    BootStateToml back = parsed(encode_boot_state_toml(s));
    EXPECT_EQ(back.cursors[ScreenId::Mapping].row, 0u);
    // Putting the row back by hand shows that it was the only difference between the two states.
    back.cursors[ScreenId::Mapping].row = 7;
    EXPECT_EQ(back, s);

    BootStateToml far = varied_state();
    for (const CursorCoordinate& c : CURSOR_COORDINATES)
        coordinate(far.cursors[c.screen], c.axis) = c.max + 1000;
    // Parsing accepts values 1000 past their bounds; it is the clamp that brings them down to the
    // maximum.
    const BootStateToml held = clamp_boot_state(parsed(encode_boot_state_toml(far)));
    for (const CursorCoordinate& c : CURSOR_COORDINATES) {
        // A coordinate without a key is not in the file, so it comes back as its default and not
        // as the maximum.
        if (c.state_key.empty()) continue;
        EXPECT_EQ(coordinate(held.cursors[c.screen], c.axis), c.max) << c.state_key;
    }
}

TEST(BootStateToml, EveryMissingKeyRejectsTheWholeFile) {
    for (std::string_view key : BOOT_STATE_KEYS) {
        const std::string err = error_of(with_line(key, ""));
        // The message has to name the key that is absent, which also proves that the right line
        // was removed and that the parser did not stop at another key.
        EXPECT_NE(err.find(std::string(key)), std::string::npos) << key << ": " << err;
        EXPECT_NE(err.find("missing"), std::string::npos) << err;
    }
}

TEST(BootStateToml, BadValuesAreRejected) {
    struct Case {
        std::string_view key;
        const char* line;
        const char* error_part;
    };
    // Types are checked strictly: 1.0 is refused although it is a whole number, and screen names
    // are case-sensitive, so "song" fails. For active_chain, 256 is already the parser's concern,
    // unlike an oversized cursor, which is left to the clamp.
    const Case cases[] = {
        {"active_track", "active_track = -1\n", "negative"},
        {"theme_cursor_col", "theme_cursor_col = -9223372036854775808\n", "negative"},
        {"active_chain", "active_chain = 256\n", "out of range"},
        {"active_table", "active_table = 1.0\n", "not an integer"},
        {"song_cursor_row", "song_cursor_row = 3.5\n", "not an integer"},
        {"mixer_cursor_row", "mixer_cursor_row = \"5\"\n", "not an integer"},
        {"chain_cursor_col", "chain_cursor_col = true\n", "not an integer"},
        {"active_screen", "active_screen = \"Sampler\"\n", "names no screen"},
        {"active_screen", "active_screen = \"song\"\n", "names no screen"},
        {"active_screen", "active_screen = 4\n", "not a string"},
        {"last_project_dir", "last_project_dir = 12\n", "not a string"},
        {"active_track", "active_track = \n", "line"},  // a syntax error names its place
    };
    for (const Case& c : cases) {
        const std::string err = error_of(with_line(c.key, c.line));
        EXPECT_NE(err.find(c.error_part), std::string::npos) << c.line << " -> " << err;
    }
    EXPECT_FALSE(error_of("not toml at all ===").empty());
    // Empty text is valid TOML, so this rejection comes from the required keys and not from the
    // syntax.
    EXPECT_FALSE(error_of("").empty());
}

TEST(BootStateToml, ExtraKeysAndTablesAreIgnored) {
    std::string text = encode_boot_state_toml(varied_state());
    // The extra table has to come last: in TOML, keys after a [table] header belong to that table,
    // so the required ones would no longer be at the top level.
    text = "future_key = 1.5\n" + text + "[extra]\nnested = [1, 2]\n";
    EXPECT_EQ(parsed(text), varied_state());
}

// The UI scale is this machine's setting, written after the 25 keys only once the user chose one:
// a file from before it existed reads as "follow the display".
TEST(BootStateToml, OptionalUiScaleAfterTheRequiredKeys) {
    const std::string older = encode_boot_state_toml(varied_state());
    // An unset scale leaves no trace in the text, not even a default, so "never chosen" survives
    // saving and loading.
    EXPECT_EQ(older.find("ui_scale_percent"), std::string::npos);
    EXPECT_EQ(parsed(older).ui_scale_percent, std::nullopt);

    BootStateToml chosen = varied_state();
    chosen.ui_scale_percent = 150;
    const std::string text = encode_boot_state_toml(chosen);
    EXPECT_TRUE(text.ends_with("theme_cursor_col = 2\nui_scale_percent = 150\n")) << text;
    EXPECT_EQ(parsed(text), chosen);

    // The encoded text ends with a newline, so another key can simply be appended. Two limits
    // apply: 250 parses and is then held to 200, and 10 is raised to 75, while 400 below is
    // refused by the parser itself.
    BootStateToml too_large = parsed(older + "ui_scale_percent = 250\n");
    EXPECT_EQ(clamp_boot_state(too_large).ui_scale_percent, 200);
    EXPECT_EQ(clamp_boot_state(parsed(older + "ui_scale_percent = 10\n")).ui_scale_percent, 75);
    EXPECT_NE(error_of(older + "ui_scale_percent = -5\n").find("ui_scale_percent"), std::string::npos);
    EXPECT_NE(error_of(older + "ui_scale_percent = 1.5\n").find("ui_scale_percent"), std::string::npos);
    EXPECT_NE(error_of(older + "ui_scale_percent = 400\n").find("ui_scale_percent"), std::string::npos);
}

// The audio devices are kept by name, only when chosen; an older file opens the default devices.
TEST(BootStateToml, OptionalAudioDevicesByName) {
    const std::string older = encode_boot_state_toml(varied_state());
    EXPECT_EQ(older.find("audio_output_device"), std::string::npos);
    EXPECT_EQ(parsed(older).audio_output_device, std::nullopt);

    BootStateToml chosen = varied_state();
    // The scale is set along with the devices so that the order of all three optional keys is
    // checked.
    chosen.ui_scale_percent = 150;
    // The quotes in the name must be escaped in the file and come back unchanged, since the device
    // is kept by this name.
    chosen.audio_output_device = "Scarlett 2i2 USB \"Analog\"";
    chosen.audio_input_device = "Built-in Mic";
    const std::string text = encode_boot_state_toml(chosen);
    EXPECT_TRUE(
        text.ends_with("ui_scale_percent = 150\n"
                       "audio_output_device = \"Scarlett 2i2 USB \\\"Analog\\\"\"\n"
                       "audio_input_device = \"Built-in Mic\"\n"))
        << text;
    EXPECT_EQ(parsed(text), chosen);
    // Optional means that the key may be absent, not that it may be malformed: a wrong type still
    // rejects the whole file.
    EXPECT_NE(error_of(older + "audio_output_device = 3\n").find("audio_output_device"), std::string::npos);
    EXPECT_NE(error_of(older + "audio_input_device = true\n").find("audio_input_device"), std::string::npos);
}

TEST(BootStateToml, LargeMachineWordsParseAndClampToTheirBounds) {
    // This is the largest integer TOML's signed 64-bit range guarantees. The parser must keep it
    // exactly, without wrapping, and leave the bound to the clamp.
    BootStateToml s = parsed(with_line("song_cursor_row", "song_cursor_row = 9223372036854775807\n"));
    EXPECT_EQ(s.cursors[ScreenId::Song].row, 9223372036854775807u);
    // The remaining values are set in the struct directly, because the clamp works on any state,
    // parsed or not. Chain 200 is in range and must not be lowered, while mixer row 6 is just one
    // past its bound of 5.
    s.cursors[ScreenId::Chain].col = 7;
    s.active_chain = 200;
    s.active_instrument = 0xFF;
    s.active_track = 99;
    s.cursors[ScreenId::Mixer].row = 6;
    const BootStateToml c = clamp_boot_state(s);
    EXPECT_EQ(c.cursors[ScreenId::Song].row, 31u);
    EXPECT_EQ(c.cursors[ScreenId::Chain].col, 1u);
    EXPECT_EQ(c.active_chain, 200);
    // Instruments end at 0x3F, so 0xFF becomes 63 although the field itself can hold it.
    EXPECT_EQ(c.active_instrument, 0x3F);
    EXPECT_EQ(c.active_track, 15u);
    EXPECT_EQ(c.cursors[ScreenId::Mixer].row, 5u);
    // Values already in range stay as they are.
    EXPECT_EQ(clamp_boot_state(varied_state()), varied_state());
}

}  // namespace
}  // namespace kilnmoth
