/*
 * Checks how an argument list turns into a run mode with export options, or into an error that
 * names the trouble. The tests walk tables of argument lists, without the program name, through
 * parse and look at which alternative of the variant comes back. That alternative is asserted
 * before std::get reads it, because std::get throws on the wrong one. The last test searches the
 * usage text for the options.
 */
#include "main/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kilnmoth {
namespace {

std::variant<CommandLine, CommandLineError> parse(std::vector<std::string_view> args) {
    return parse_command_line(args);
}

TEST(CommandLine, ModesAndTheExportFolder) {
    struct Case {
        std::vector<std::string_view> args;
        RunMode mode;
        std::optional<std::string> folder;
    };
    // A folder may stand before or after --export. After "--" an argument with a leading dash is a
    // folder, and so is a lone "-". --help wins even when --export comes first.
    const Case cases[] = {
        {{}, RunMode::Window, std::nullopt},
        {{"--export"}, RunMode::Export, std::nullopt},
        {{"--export", "projects/MY SONG"}, RunMode::Export, "projects/MY SONG"},
        {{"projects/A", "--export"}, RunMode::Export, "projects/A"},
        {{"--export", "--", "-odd-name"}, RunMode::Export, "-odd-name"},
        {{"--export", "-"}, RunMode::Export, "-"},
        {{"--help"}, RunMode::Help, std::nullopt},
        {{"-h"}, RunMode::Help, std::nullopt},
        {{"--export", "--help"}, RunMode::Help, std::nullopt},
        {{"--version"}, RunMode::Version, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = parse(c.args);
        // The streamed message is evaluated only when the assertion fails, which is exactly when
        // the variant holds an error.
        ASSERT_TRUE(std::holds_alternative<CommandLine>(r)) << std::get<CommandLineError>(r).message;
        const CommandLine& line = std::get<CommandLine>(r);
        EXPECT_EQ(line.mode, c.mode);
        // Folders are compared for export rows only, so the nullopt in the other rows is not
        // checked.
        if (c.mode == RunMode::Export) {
            const auto& folder = line.export_options.project_folder;
            EXPECT_EQ(folder ? std::optional(folder->string()) : std::nullopt, c.folder);
        }
    }
}

TEST(CommandLine, UnknownOrExtraArgumentsAreRefusedNamingTheArgument) {
    struct Case {
        std::vector<std::string_view> args;
        // Text that must occur somewhere in the error message; the rest of the wording is free to
        // change.
        std::string named;
    };
    // 0 and 33 lie just outside the range 1 to 32, and "2x" is refused whole instead of being read
    // as 2. --song takes no value: in the first row "a" becomes the folder, which leaves "b" as
    // the extra argument.
    const Case cases[] = {
        {{"--export", "--song", "a", "b"}, "'b'"},
        {{"--export", "--song", "--blocks", "4"}, "--blocks"},
        {{"--export", "--blocks"}, "'--blocks'"},
        {{"--export", "--blocks", "0"}, "1 to 32"},
        {{"--export", "--blocks", "33"}, "1 to 32"},
        {{"--export", "--blocks", "2x"}, "'2x'"},
        {{"--song"}, "'--song'"},  // an export option means nothing without --export
        {{"--export", "a", "b"}, "'b'"},
        {{"--export", "--export"}, "--export"},
        {{"--frobnicate"}, "'--frobnicate'"},
        {{"projects/A"}, "'projects/A'"},  // a folder means nothing without --export
        {{"--version", "x"}, "'x'"},
        {{"--version", "--export"}, "--version"},
        {{"--help", "--bogus"}, "'--bogus'"},
        {{"--export", "--format", "mp3"}, "'mp3'"},
        {{"--export", "--format"}, "'--format'"},
        {{"--export", "--rate", "96000"}, "'96000'"},
        {{"--rate", "44100"}, "'--rate'"},
    };
    for (const Case& c : cases) {
        const auto r = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(r)) << c.named;
        EXPECT_NE(std::get<CommandLineError>(r).message.find(c.named), std::string::npos)
            << std::get<CommandLineError>(r).message;
    }
}

TEST(CommandLine, FormatAndRateChooseTheExportFilesOverTheProjectsSetting) {
    struct Case {
        std::vector<std::string_view> args;
        // nullopt means the option was not given, leaving the project's setting in force. It must
        // stay distinct from 0, which is a real choice: wav16 for the encoding and 48000 for the
        // rate.
        std::optional<uint8_t> encoding, rate;
    };
    const Case cases[] = {
        {{"--export"}, std::nullopt, std::nullopt},
        {{"--export", "--format", "wav16"}, 0, std::nullopt},
        {{"--export", "--format", "wav24", "--rate", "44100"}, 1, 1},
        {{"--export", "--format", "wav32f"}, 2, std::nullopt},
        {{"--export", "--format", "flac"}, 4, std::nullopt},
        {{"--export", "--format", "flac16", "--rate", "48000"}, 3, 0},
        {{"--export", "--rate", "44100", "--song"}, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        const auto r = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<CommandLine>(r)) << std::get<CommandLineError>(r).message;
        const ExportRequest& request = std::get<CommandLine>(r).export_options.request;
        EXPECT_EQ(request.encoding, c.encoding);
        EXPECT_EQ(request.rate, c.rate);
    }
}

TEST(CommandLine, UsageNamesEveryRun) {
    // Looks for each part as a substring, so the layout and order of the usage text may change
    // freely.
    for (const char* part : {"--export", "[--song]", "[--blocks N]", "[--format F]", "[--rate R]",
                             "[PROJECT_FOLDER]", "--help", "--version"})
        EXPECT_NE(usage_text().find(part), std::string_view::npos) << part;
}

}  // namespace
}  // namespace kilnmoth
