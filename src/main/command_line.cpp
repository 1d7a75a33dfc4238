/*
 * Turns the program's arguments into a run mode plus export options, or into one error text. A
 * single pass over the arguments sets flags, and a table of export options supplies the function
 * that checks and stores each value. Rules that depend on the whole line, such as options that
 * need --export, wait until the pass is over, so the order of arguments doesn't matter to them.
 * The first problem found ends the parse.
 */
#include "main/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace kilnmoth {

namespace {

// Written by hand, not generated from EXPORT_OPTIONS, so a new option, format name or block limit
// has to be added here as well.
constexpr std::string_view USAGE =
    "Usage: kilnmoth [--export [--song] [--blocks N] [--format F] [--rate R] [PROJECT_FOLDER]\n"
    "                | --help | --version]\n"
    "\n"
    "Kilnmoth, a hexadecimal audio utility: a 16-track tracker and synthesizer.\n"
    "All files are read and written relative to the working directory.\n"
    "\n"
    "  (no option)      open the tracker window\n"
    "  --export         restore the last project (or create the demo on a first start), save it,\n"
    "                   export it offline into its exports folder and exit; exits 1 without\n"
    "                   writing anything when the last project cannot be restored\n"
    "  --export FOLDER  export the project saved in FOLDER into FOLDER/exports; reads no state\n"
    "                   file and saves nothing else\n"
    "  --song           with --export: the whole song played through once, then its tail\n"
    "  --blocks N       with --export: N sixteen-step blocks from the start (1 to 32; default 2)\n"
    "  --format F       with --export: the audio files as wav16, wav24, wav32f (32-bit float),\n"
    "                   flac (24-bit), flac16 or flac24, in place of the project's own setting\n"
    "  --rate R         with --export: 48000 or 44100 Hz, in place of the project's own setting\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n";

// An option of the export. One that takes a value consumes the next argument.
struct ExportOptionSpec {
    std::string_view name;
    bool takes_value;
    // Stores the option; returns an error text when the value is unusable.
    std::optional<std::string> (*apply)(ExportOptions& options, std::string_view value);
};

// The unnamed value is empty here, since the table marks --song as taking none.
std::optional<std::string> apply_song(ExportOptions& options, std::string_view) {
    options.request.whole_song = true;
    return std::nullopt;
}

// A repeated option overwrites the earlier value: --blocks 2 --blocks 4 exports 4 blocks.
std::optional<std::string> apply_blocks(ExportOptions& options, std::string_view value) {
    int blocks = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), blocks);
    // from_chars stops at the first character it can't use, so "4x" parses as 4 and only the end
    // check rejects it. Empty text and numbers too large for int set ec, and "-1" parses but fails
    // the range. The message spells out 32, so it must change along with EXPORT_MAX_BLOCKS.
    if (ec != std::errc{} || end != value.data() + value.size() || blocks < 1 || blocks > EXPORT_MAX_BLOCKS)
        return "--blocks needs a count from 1 to 32, not '" + std::string(value) + "'";
    options.request.blocks = blocks;
    return std::nullopt;
}

struct NamedChoice {
    std::string_view name;
    uint8_t value;
};

// Values of --format: the index into EXPORT_ENCODINGS. "flac" alone is the 24-bit kind a studio asks for.
constexpr std::array<NamedChoice, 6> FORMAT_NAMES{
    {{"wav16", 0}, {"wav24", 1}, {"wav32f", 2}, {"flac", 4}, {"flac16", 3}, {"flac24", 4}}};
// The stored value is a code, not a rate in Hz: "44100" gives 1.
constexpr std::array<NamedChoice, 2> RATE_NAMES{{{"48000", 0}, {"44100", 1}}};

// Matches the whole name and its case, so "FLAC" or "48000Hz" finds nothing and the caller reports
// an error.
template <std::size_t N>
std::optional<uint8_t> find_choice(const std::array<NamedChoice, N>& choices, std::string_view name) {
    for (const NamedChoice& c : choices)
        if (c.name == name) return c.value;
    return std::nullopt;
}

std::optional<std::string> apply_format(ExportOptions& options, std::string_view value) {
    // On an unknown name this clears the field, which does no harm because the returned error
    // makes parse_command_line drop the whole result.
    options.request.encoding = find_choice(FORMAT_NAMES, value);
    if (!options.request.encoding)
        return "--format needs wav16, wav24, wav32f, flac, flac16 or flac24, not '" + std::string(value) +
               "'";
    return std::nullopt;
}

std::optional<std::string> apply_rate(ExportOptions& options, std::string_view value) {
    options.request.rate = find_choice(RATE_NAMES, value);
    if (!options.request.rate) return "--rate needs 48000 or 44100, not '" + std::string(value) + "'";
    return std::nullopt;
}

// The export's options besides the project folder.
constexpr std::array<ExportOptionSpec, 4> EXPORT_OPTIONS{{
    {"--song", false, apply_song},
    {"--blocks", true, apply_blocks},
    {"--format", true, apply_format},
    {"--rate", true, apply_rate},
}};

// The pointer refers to an entry of the constant table, so it stays valid; null means the name is
// not an export option.
const ExportOptionSpec* find_export_option(std::string_view name) {
    for (const ExportOptionSpec& spec : EXPORT_OPTIONS)
        if (spec.name == name) return &spec;
    return nullptr;
}

bool looks_like_option(std::string_view arg) {
    // A lone "-" and an empty argument are not options and are therefore taken as the project
    // folder.
    return arg.size() > 1 && arg.front() == '-';
}

CommandLineError error(std::string text) {
    return CommandLineError{std::move(text)};
}

}  // namespace

std::string_view usage_text() {
    return USAGE;
}

std::variant<CommandLine, CommandLineError> parse_command_line(std::span<const std::string_view> args) {
    CommandLine line;
    bool help = false;
    bool version = false;
    bool export_run = false;
    bool options_ended = false;  // after "--" every argument is a folder, even one starting with "-"
    // These views point into the caller's arguments, so nothing is copied while parsing. The
    // folder is listed too, since it also needs --export.
    std::vector<std::string_view> export_only;  // export options met, checked once the mode is known

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!options_ended && looks_like_option(arg)) {
            if (arg == "--") {
                options_ended = true;
            } else if (arg == "--help" || arg == "-h") {
                help = true;
            } else if (arg == "--version") {
                version = true;
            } else if (arg == "--export") {
                if (export_run) return error("--export given twice");
                export_run = true;
            } else if (const ExportOptionSpec* spec = find_export_option(arg)) {
                std::string_view value;
                if (spec->takes_value) {
                    // The next argument is taken as the value whatever it looks like: "--blocks
                    // --song" hands "--song" to apply_blocks, which rejects it. An option at the
                    // very end has nothing to take and fails here.
                    if (i + 1 >= args.size()) return error("option '" + std::string(arg) + "' needs a value");
                    // Moving i forward keeps the loop from reading the value again as a folder.
                    value = args[++i];
                }
                if (auto problem = spec->apply(line.export_options, value))
                    return error("option '" + std::string(arg) + "': " + *problem);
                export_only.push_back(arg);
            } else {
                return error("unknown option '" + std::string(arg) + "'");
            }
            continue;
        }
        // Checked before the mode is known, so two folders are refused with this text even without
        // --export.
        if (line.export_options.project_folder)
            return error("unexpected argument '" + std::string(arg) + "' (only one project folder)");
        line.export_options.project_folder = std::filesystem::path(std::string(arg));
        export_only.push_back(arg);
    }

    // Help comes before the combination checks, so "--help --song" shows the help, while "--help
    // --bogus" has already failed in the loop.
    if (help) {
        line.mode = RunMode::Help;
        return line;
    }
    if (version && export_run) return error("--version cannot be combined with --export");
    const auto given = [&](std::string_view name) {
        return std::find(export_only.begin(), export_only.end(), name) != export_only.end();
    };
    if (given("--song") && given("--blocks")) return error("--song cannot be combined with --blocks");
    // Reports the first such argument in command-line order: "--rate 44100 songs" names --rate,
    // and "songs" alone names the folder. --version with an export option also ends here.
    if (!export_run && !export_only.empty()) {
        const std::string what(export_only.front());
        return error((looks_like_option(what) ? "option '" : "unexpected argument '") + what +
                     "' (only with --export)");
    }
    // Version and export together were refused above, so the order of these tests decides nothing.
    line.mode = version ? RunMode::Version : export_run ? RunMode::Export : RunMode::Window;
    return line;
}

}  // namespace kilnmoth
