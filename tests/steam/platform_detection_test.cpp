/*
 * Checks how the environment is turned into a hardware label and a first glyph profile. Each table
 * case fills a FakeEnvironment with variables, readable files and bare paths, runs detect_hardware
 * on it, and passes the resulting label alone to initial_glyph_profile. A second test skips
 * detection and feeds the label function all combinations of its three flags. The last one covers
 * the UTF-8 check; detection cases with malformed bytes show that such a variable or file is
 * ignored.
 */
#include "steam/platform_detection.h"

#include <gtest/gtest.h>

#include "fakes/fake_environment.h"
#include "steam/glyph_profile.h"

namespace kilnmoth {
namespace {

// Used through the paths set, so its existence alone is the signal. OS_RELEASE goes through files
// instead, because its text is searched.
constexpr const char* FEX_BINFMT = "/proc/sys/fs/binfmt_misc/FEX-x86_64";
constexpr const char* OS_RELEASE = "/etc/os-release";

// Cases fill this by position, so a new field in the middle would shift the existing rows. The
// name becomes part of the test name, so it must be unique and made only of characters GoogleTest
// accepts there.
struct DetectionCase {
    const char* name;
    std::map<std::string, std::string, std::less<>> vars;
    std::map<std::string, std::string> files;
    std::set<std::string> paths;
    const char* label;
    uint8_t profile;
};

class PlatformDetection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(PlatformDetection, LabelAndInitialProfile) {
    const DetectionCase& c = GetParam();
    FakeEnvironment env;
    env.vars = c.vars;
    env.files = c.files;
    env.paths = c.paths;
    const HardwareVerificationReport report = detect_hardware(env);
    EXPECT_EQ(report.hardware_label, c.label);
    // The profile is derived from the reported label, not from the case's, so a wrong label can
    // make both checks fail.
    EXPECT_EQ(initial_glyph_profile(report.hardware_label), c.profile);
}

// The byte 0xff cannot occur anywhere in UTF-8, so this value is malformed whatever surrounds it.
const std::string BAD_UTF8 = "C:\\\xff\xfe";

// The rows fix the precedence: FEX beats SteamOS, SteamOS beats Proton or Wine, and plain Windows
// is what remains. Signals differ in strictness. An empty PROTON_VERSION still counts, while a
// malformed WINEPREFIX does not. SteamDeck set to "0" is no evidence, yet it does not stop
// os-release from being read. One bad byte makes the whole os-release text unusable, even with
// ID=steamos on an earlier line.
INSTANTIATE_TEST_SUITE_P(
    Table, PlatformDetection,
    ::testing::Values(
        DetectionCase{"PlainWindows", {}, {}, {}, "WINDOWS x86_64 NATIVE (VULKAN + WASAPI)", 5},
        DetectionCase{"FexVariableAndWine",
                      {{"FEX_ROOTFS", "/opt/rootfs"}, {"WINEPREFIX", "/pfx"}},
                      {},
                      {},
                      "BRAMBLEOS (ARM64 FEX-EMU + PROTON VULKAN)",
                      1},
        DetectionCase{"FexBinfmtOnly", {}, {}, {FEX_BINFMT}, "BRAMBLEOS (ARM64 FEX-EMU NATIVE VULKAN)", 1},
        DetectionCase{"FexWinsOverSteamOs",
                      {{"FEX_APP_CONFIG", "x"}, {"SteamDeck", "1"}},
                      {},
                      {},
                      "BRAMBLEOS (ARM64 FEX-EMU NATIVE VULKAN)",
                      1},
        DetectionCase{"FexPrefixIsCaseExact",
                      {{"fex_rootfs", "x"}, {"MYFEX_X", "y"}},
                      {},
                      {},
                      "WINDOWS x86_64 NATIVE (VULKAN + WASAPI)",
                      5},
        DetectionCase{"DeckWithProton",
                      {{"SteamDeck", "1"}, {"STEAM_COMPAT_DATA_PATH", "/c"}},
                      {},
                      {},
                      "STEAM DECK (STEAMOS + PROTON VULKAN)",
                      0},
        DetectionCase{"OsReleaseMixedCase",
                      {},
                      {{OS_RELEASE, "NAME=\"SteamOS\"\nID=steamos\n"}},
                      {},
                      "STEAM DECK (STEAMOS NATIVE VULKAN)",
                      0},
        DetectionCase{"OsReleaseUpperCase",
                      {{"PROTON_VERSION", "9.0"}},
                      {{OS_RELEASE, "ID=STEAMOS\n"}},
                      {},
                      "STEAM DECK (STEAMOS + PROTON VULKAN)",
                      0},
        DetectionCase{"SteamDeckZeroStillReadsOsRelease",
                      {{"SteamDeck", "0"}},
                      {{OS_RELEASE, "ID=SteamOS\n"}},
                      {},
                      "STEAM DECK (STEAMOS NATIVE VULKAN)",
                      0},
        DetectionCase{"SteamDeckZeroAloneIsNotSteamOs",
                      {{"SteamDeck", "0"}},
                      {{OS_RELEASE, "ID=debian\n"}},
                      {},
                      "WINDOWS x86_64 NATIVE (VULKAN + WASAPI)",
                      5},
        DetectionCase{"OsReleaseNotUtf8",
                      {},
                      {{OS_RELEASE, "ID=steamos\n\xff\n"}},
                      {},
                      "WINDOWS x86_64 NATIVE (VULKAN + WASAPI)",
                      5},
        DetectionCase{
            "ProtonVersion", {{"PROTON_VERSION", ""}}, {}, {}, "PROTON / WINE (VULKAN + WASAPI SHARED)", 5},
        DetectionCase{"WineprefixNotUnicodeCountsAsUnset",
                      {{"WINEPREFIX", BAD_UTF8}},
                      {},
                      {},
                      "WINDOWS x86_64 NATIVE (VULKAN + WASAPI)",
                      5}),
    [](const ::testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

TEST(HardwareLabel, EveryRowOfTheTable) {
    struct Row {
        bool fex, proton, steamos;
        const char* label;
    };
    // Three flags give eight combinations, and all are listed. With fex set, steamos makes no
    // difference to the label; without it, steamos decides before proton does.
    for (const Row& r : {Row{true, true, false, "BRAMBLEOS (ARM64 FEX-EMU + PROTON VULKAN)"},
                         Row{true, true, true, "BRAMBLEOS (ARM64 FEX-EMU + PROTON VULKAN)"},
                         Row{true, false, false, "BRAMBLEOS (ARM64 FEX-EMU NATIVE VULKAN)"},
                         Row{true, false, true, "BRAMBLEOS (ARM64 FEX-EMU NATIVE VULKAN)"},
                         Row{false, true, true, "STEAM DECK (STEAMOS + PROTON VULKAN)"},
                         Row{false, false, true, "STEAM DECK (STEAMOS NATIVE VULKAN)"},
                         Row{false, true, false, "PROTON / WINE (VULKAN + WASAPI SHARED)"},
                         Row{false, false, false, "WINDOWS x86_64 NATIVE (VULKAN + WASAPI)"}}) {
        // The flags are passed by position as fex, proton, steamos. All three are bool, so a
        // changed order would compile; the rows with only proton or only steamos set would then
        // fail. The streamed flags identify the failing row.
        EXPECT_EQ(hardware_label_for({r.fex, r.proton, r.steamos}), r.label)
            << r.fex << r.proton << r.steamos;
    }
}

TEST(Utf8, RejectsMalformedSequences) {
    EXPECT_TRUE(is_valid_utf8("plain ascii"));
    // The sequences encode U+00E9, U+20AC and U+1F3B9.
    EXPECT_TRUE(is_valid_utf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9"));  // 2-, 3- and 4-byte forms
    EXPECT_FALSE(is_valid_utf8("\x80"));                                      // stray continuation
    EXPECT_FALSE(is_valid_utf8("\xc3"));                                      // cut short
    // Decoded loosely, these two bytes give 0x2F, the slash, which must be written as a single
    // byte.
    EXPECT_FALSE(is_valid_utf8("\xc0\xaf"));                                  // overlong
    // The bit pattern gives U+D800, the first surrogate. The continuation bytes look normal, so
    // only a range check on the second byte or the decoded value catches it.
    EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));                              // UTF-16 surrogate
    // This decodes to U+110000, one past the last code point.
    EXPECT_FALSE(is_valid_utf8("\xf4\x90\x80\x80"));                          // past U+10FFFF
}

}  // namespace
}  // namespace kilnmoth
