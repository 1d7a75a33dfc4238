// kilnmoth: the tracker's executable. Opens the window by default; --export renders headless.
#include <cstdio>
#include <string_view>
#include <vector>

#include "main/command_line.h"
#include "main/export_command.h"
#include "main/kilnmoth_app.h"

int main(int argc, char** argv) {
    using namespace kilnmoth;
    // The program name is skipped only when there is one: with an argc of 0 the range starts and
    // ends at argv, so it is empty and not reversed. The views point into argv, which outlives
    // them.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto parsed = parse_command_line(args);
    if (const auto* bad = std::get_if<CommandLineError>(&parsed)) {
        // The text goes out by explicit length, so it needs no terminating zero.
        std::fprintf(stderr, "kilnmoth: %s\n\n%.*s", bad->message.c_str(),
                     static_cast<int>(usage_text().size()), usage_text().data());
        return USAGE_EXIT_CODE;
    }
    const CommandLine& line = std::get<CommandLine>(parsed);
    switch (line.mode) {
        case RunMode::Help:
            std::fwrite(usage_text().data(), 1, usage_text().size(), stdout);
            return 0;
        case RunMode::Version:
            std::printf("kilnmoth %s\n", KILNMOTH_VERSION);
            return 0;
        case RunMode::Export:
            return run_export_command(line.export_options);
        case RunMode::Window:
            // Only this mode goes on past the switch, to the window.
            break;
    }
    return run_tracker_window();
}
