// The engine commands that carry one project record to the engine, which never reads the editor's
// records: one overload per record kind (project/record_kinds.h), keyed by the kind's key. An edit of
// the record under the cursor, an undo or redo of changed records and a full sync all send a record
// through these, so what a record sends is written here once.
#pragma once

#include <vector>

#include "audio/engine_command.h"
#include "project/project_records.h"
#include "project/record_kinds.h"

namespace kilnmoth {

void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, SongCellRecord::Key k);
void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, ChainRowRecord::Key k);
void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, PhraseStepRecord::Key k);
// The instrument, then its drum kit.
void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, InstrumentRecord::Key k);
void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, TableRowRecord::Key k);
void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, MixerStripRecord::Key k);
void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, TrackFxRecord::Key k);
void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, GlobalFxRecord::Key k);
// The clock source, then the tempo.
void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, TempoRecord::Key k);
// Nothing: the engine plays no colours.
void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, ThemeRecord::Key k);

// The tempo command with the engine's tick counts (0 ticks are sent as 1).
cmd::SetTempo tempo_command(const ProjectData& project);
// Whether the engine follows the MIDI input's clock.
cmd::SetClockSource clock_source_command(const ProjectData& project);

}  // namespace kilnmoth
