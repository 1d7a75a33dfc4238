// The engine commands that carry a project to the engine, which never reads the editor's records:
// the whole project at once, and the project-wide settings on their own.
#pragma once

#include <vector>

#include "audio/engine_command.h"
#include "project/project_records.h"

namespace kilnmoth {

// Appends every record the engine plays (never a Transport), in the order the engine takes them.
// Empty rows of chains, phrases and tables above 0F are left out, so an empty project stays well
// inside the engine's 4096-command queue.
void append_full_project_sync(std::vector<EngineCommand>& out, const ProjectData& project);

// The tempo command with the engine's tick counts (0 ticks are sent as 1).
cmd::SetTempo tempo_command(const ProjectData& project);
// Whether the engine follows the MIDI input's clock.
cmd::SetClockSource clock_source_command(const ProjectData& project);

}  // namespace kilnmoth
