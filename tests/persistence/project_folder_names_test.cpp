#include "persistence/project_folder_names.h"

#include <gtest/gtest.h>

namespace kilnmoth {
namespace {

TEST(ProjectFolderName, KeepsSafeAsciiAndReplacesEachOtherCharacter) {
    struct Case {
        std::string name;
        const char* folder;
    };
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
    for (const char* ok : {"demo", "My_Song__2", "a.b", "...", " x"})
        EXPECT_TRUE(is_plain_folder_name(ok)) << ok;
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
    EXPECT_EQ(trim_white_space("x\xFF "), "x\xFF");
}

TEST(SampleFileName, AddsWavUnlessTheNameEndsInLowerCaseWav) {
    EXPECT_EQ(sample_file_name("kick.wav"), "kick.wav");
    EXPECT_EQ(sample_file_name("kick.WAV"), "kick.WAV.wav");
    EXPECT_EQ(sample_file_name("take_01"), "take_01.wav");
}

}  // namespace
}  // namespace kilnmoth
