// `kilnmoth --export [PROJECT_FOLDER]`: the headless export. Opens no window, audio or MIDI device
// and needs no display.
#pragma once

#include "main/command_line.h"

namespace kilnmoth {

// Without a folder: starts up as the window would in the working directory (built-in bank, the
// last project from "state.toml" or the demo on a first start), saves, exports. A state file whose
// project cannot be restored ends the run before anything is written: the demo is never exported
// or saved in its place.
// With a folder: loads that folder's project and exports it into the folder's "exports"; neither
// reads nor writes the state file and does not save the project.
// Prints the status text to stdout and returns 0, or the error text to stderr and returns 1.
int run_export_command(const ExportOptions& options);

}  // namespace kilnmoth
