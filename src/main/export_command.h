// `kilnmoth --export`: the headless export. Starts up as the window would in the working directory
// (built-in bank, restore from "state.toml" or the default project), saves, exports, prints the
// status text. Opens no window, audio or MIDI device and needs no display.
#pragma once

#include "persistence/offline_export.h"

namespace kilnmoth {

// Prints the status text to stdout and returns 0, or the error text to stderr and returns 1. When
// stderr is a terminal, a progress bar is drawn there while the export runs.
int run_export_command(const ExportRequest& request = {});

}  // namespace kilnmoth
