/*
 * Checks UTF-8 validation and repair on hand-built bytes: a table pairs each sequence with its
 * expected verdict, and the repair test compares exact output, then passes one repaired string
 * back to the validator.
 */
#include "project/utf8_text.h"

#include <gtest/gtest.h>

namespace kilnmoth {
namespace {

TEST(Utf8Text, AcceptsValidAndRejectsMalformedSequences) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"\xC3\xA9", true},           // é
        {"\xE2\x82\xAC", true},       // €
        {"\xF0\x9F\x8E\xB5", true},   // U+1F3B5
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\x80", false},              // lone continuation byte
        {"\xC0\xAF", false},          // overlong "/"
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xE2\x82", false},  // truncated
        {"ok\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(Utf8Text, LossyReplacesEachBadByteAndKeepsGoodText) {
    EXPECT_EQ(lossy_utf8("caf\xC3\xA9"), "caf\xC3\xA9");
    // The literal is split because a hex escape takes every hex digit that follows, so "\xFFb"
    // would be read as one escape.
    EXPECT_EQ(lossy_utf8("a\xFF"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
    // A truncated sequence yields one U+FFFD (EF BF BD) per bad byte: two here.
    EXPECT_EQ(lossy_utf8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(is_valid_utf8(lossy_utf8("\xC0\xAF\xED\xA0\x80")));
}

}  // namespace
}  // namespace kilnmoth
