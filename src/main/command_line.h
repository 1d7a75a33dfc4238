// The command line: which run the user asked for and the options of the headless export.
// A new export option is one entry in EXPORT_OPTIONS (command_line.cpp) and one field here.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kilnmoth {

inline constexpr int USAGE_EXIT_CODE = 2;  // unknown or extra arguments

struct ExportOptions {
    // Export this folder's project into its "exports" folder, leaving the state file alone.
    // Without it the export starts up from the working directory as the window would.
    std::optional<std::filesystem::path> project_folder;
};

enum class RunMode { Window, Export, Help, Version };

struct CommandLine {
    RunMode mode = RunMode::Window;
    ExportOptions export_options;  // used only in RunMode::Export
};

struct CommandLineError {
    std::string message;  // one line naming the offending argument; the usage text goes after it
};

// args: the arguments after the program name. --help (or -h) anywhere asks for help once every
// argument has parsed.
std::variant<CommandLine, CommandLineError> parse_command_line(std::span<const std::string_view> args);

// The help text, also printed (to stderr) after a CommandLineError.
std::string_view usage_text();

}  // namespace kilnmoth
