/*
 * Checks how free text becomes names that can be used on disk. A project name becomes a folder
 * name by replacing characters, while a folder name given from outside is accepted or refused, not
 * changed. Sample names go through safe_sample_file_name first and, where a number is wanted,
 * through numbered_sample_file_name, whose result has to keep the same byte limit, the .wav ending
 * and valid UTF-8.
 */
#include "persistence/project_folder_names.h"

#include <gtest/gtest.h>

#include "project/utf8_text.h"

namespace kilnmoth {
namespace {

TEST(ProjectFolderName, KeepsSafeAsciiAndReplacesEachOtherCharacter) {
    struct Case {
        std::string name;
        const char* folder;
    };
    // Underscores count characters, not bytes: the four-byte character before " x" gives one and
    // the space another, so the result is "__x". An invalid byte such as \xFF also gives one.
    const Case cases[] = {
        {"My Song #2", "My_Song__2"},
        {"!!!", "___"},
        {"", "KILNMOTH_PROJECT"},
        {"CHIP_SYNTH_16", "CHIP_SYNTH_16"},
        {"a-b_C9", "a-b_C9"},
        {"caf\xC3\xA9", "caf_"},  // one non-ASCII character, one "_"
        {"\xF0\x9F\x8E\xB5 x", "__x"},
        {"../../etc", "______etc"},
        {"..", "__"},
        {"a\\b:c", "a_b_c"},
        {"bad\xFF", "bad_"},
    };
    for (const Case& c : cases) EXPECT_EQ(project_folder_name(c.name), c.folder) << c.name;
}

TEST(PlainFolderName, RefusesAnythingThatLeavesTheBaseFolder) {
    // Only the exact names "." and ".." are special; "..." and "a.b" are ordinary names and must
    // pass.
    for (const char* ok : {"demo", "My_Song__2", "a.b", "...", " x"})
        EXPECT_TRUE(is_plain_folder_name(ok)) << ok;
    // The NUL case passes its length, since a plain literal would end at the \0 and test just "x".
    for (std::string bad :
         {std::string(""), std::string("."), std::string(".."), std::string("../x"), std::string("a\\b"),
          std::string("/etc"), std::string("a/"), std::string("x\0y", 3)})
        EXPECT_FALSE(is_plain_folder_name(bad)) << bad;
}

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim_white_space("  demo\t\n"), "demo");
    EXPECT_EQ(trim_white_space("\xC2\xA0"
                               "demo"
                               "\xE3\x80\x80"),
              "demo");  // NBSP, ideographic space
    EXPECT_EQ(trim_white_space("a b"), "a b");
    EXPECT_EQ(trim_white_space(" \t "), "");
    // The invalid byte is not white space, so trimming stops there and keeps it.
    EXPECT_EQ(trim_white_space("x\xFF "), "x\xFF");
}

TEST(SampleFileName, AddsWavUnlessTheNameEndsInLowerCaseWav) {
    EXPECT_EQ(sample_file_name("kick.wav"), "kick.wav");
    // The ending is compared with its case, so ".WAV" counts as part of the stem.
    EXPECT_EQ(sample_file_name("kick.WAV"), "kick.WAV.wav");
    EXPECT_EQ(sample_file_name("take_01"), "take_01.wav");
}

TEST(SafeSampleFileName, SafeNamesStayAndChangedOnesCarryAHashOfTheOriginal) {
    EXPECT_EQ(safe_sample_file_name("kick.wav"), "kick.wav");
    EXPECT_EQ(safe_sample_file_name("take_01"), "take_01.wav");
    const std::string changed[] = {"a\\b.wav", "a/b.wav",  "a:b.wav",
                                   "a*b.wav",  "a\tb.wav", std::string("a\0b.wav", 7)};
    for (const std::string& name : changed) {
        const std::string safe = safe_sample_file_name(name);
        // Size 16 is "a_b-" (4) + 8 hash characters + ".wav" (4).
        EXPECT_TRUE(safe.starts_with("a_b-") && safe.ends_with(".wav") && safe.size() == 16) << safe;
        EXPECT_TRUE(is_plain_folder_name(safe)) << safe;
        EXPECT_EQ(safe_sample_file_name(name), safe);  // the same name, the same file
    }
    // Both would read "a_b.wav" once cleaned; only the hash keeps the two sounds in separate
    // files.
    EXPECT_NE(safe_sample_file_name("a\\b.wav"), safe_sample_file_name("a/b.wav"));
    EXPECT_TRUE(
        is_valid_utf8(safe_sample_file_name("a\xFF"
                                            "b.wav")));
}

TEST(SafeSampleFileName, LongNamesAreCutOnACharacterAndNumberedOnesStayShort) {
    std::string euros;
    for (int i = 0; i < 80; ++i) euros += "\xE2\x82\xAC";  // 240 bytes of three-byte characters
    for (const std::string& name : {std::string(300, 'q'), euros}) {
        const std::string safe = safe_sample_file_name(name);
        EXPECT_LE(safe.size(), MAX_SAMPLE_FILE_NAME_BYTES);
        EXPECT_TRUE(is_valid_utf8(safe));
        EXPECT_TRUE(safe.ends_with(".wav"));
        // The number needs room too: a name already at the limit has to lose more of its stem to
        // fit "-17".
        const std::string numbered = numbered_sample_file_name(safe, 17);
        EXPECT_LE(numbered.size(), MAX_SAMPLE_FILE_NAME_BYTES);
        EXPECT_TRUE(numbered.ends_with("-17.wav")) << numbered;
        EXPECT_TRUE(is_valid_utf8(numbered));
    }
    // The two names agree in the part that survives the cut, so the hash must cover the whole
    // original.
    EXPECT_NE(safe_sample_file_name(std::string(300, 'q')), safe_sample_file_name(std::string(301, 'q')));
    EXPECT_EQ(numbered_sample_file_name("chord_stab.wav", 1), "chord_stab.wav");
    EXPECT_EQ(numbered_sample_file_name("chord_stab.wav", 2), "chord_stab-2.wav");
}

}  // namespace
}  // namespace kilnmoth
