// The engine commands that carry the whole project to the engine, which never reads the editor's
// records. Each record is sent with its own commands (audio/record_commands.h); this file holds only
// the order the engine takes them in and which records a full sync leaves out.
#pragma once

#include <vector>

#include "audio/engine_command.h"
#include "audio/record_commands.h"
#include "project/project_records.h"

namespace kilnmoth {

// Appends every record the engine plays (never a Transport), in the order the engine takes them.
// Empty rows of chains, phrases and tables above 0F are left out, so an empty project stays well
// inside the engine's 4096-command queue.
void append_full_project_sync(std::vector<EngineCommand>& out, const ProjectData& project);

}  // namespace kilnmoth
