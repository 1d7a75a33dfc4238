/*
 * Translates a project record, picked by its key, into engine commands appended to out. The value
 * is read from p at the time of the call, and where a record is one of many, the key's fields go
 * into the command so the engine knows which one to replace. Commands already in out stay, so a
 * caller can gather many records in one vector.
 */
#include "audio/record_commands.h"

#include <algorithm>
#include <cstdint>

namespace kilnmoth {

void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, SongCellRecord::Key k) {
    out.emplace_back(cmd::SetSongCell{k.row, k.track, SongCellRecord::read(p, k)});
}

void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, ChainRowRecord::Key k) {
    const ChainRow& r = ChainRowRecord::read(p, k);
    out.emplace_back(cmd::SetChainRow{k.chain, k.row, r.phrase, r.transpose});
}

void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, PhraseStepRecord::Key k) {
    out.emplace_back(cmd::SetPhraseStep{k.phrase, k.step, PhraseStepRecord::read(p, k)});
}

// Both commands carry the same instrument number, because Sequencer stores the slot and the kit
// separately.
void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, InstrumentRecord::Key k) {
    const InstrumentWithKit v = InstrumentRecord::read(p, k);
    out.emplace_back(cmd::SetInstrument{k.instrument, v.slot});
    out.emplace_back(cmd::SetDrumKit{k.instrument, v.kit});
}

void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, TableRowRecord::Key k) {
    out.emplace_back(cmd::SetTableRow{k.table, k.row, TableRowRecord::read(p, k)});
}

void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, MixerStripRecord::Key k) {
    out.emplace_back(cmd::SetMixerChannel{k.track, MixerStripRecord::read(p, k)});
}

void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, TrackFxRecord::Key k) {
    out.emplace_back(cmd::SetTrackFx{k.track, TrackFxRecord::read(p, k)});
}

void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, GlobalFxRecord::Key k) {
    out.emplace_back(cmd::SetGlobalFx{GlobalFxRecord::read(p, k)});
}

// The key goes unused: tempo and clock source are read straight from p.
void append_record_commands(std::vector<EngineCommand>& out, const ProjectData& p, TempoRecord::Key) {
    out.emplace_back(clock_source_command(p));
    out.emplace_back(tempo_command(p));
}

// The empty overload lets code that is generic over record kinds accept a theme key.
void append_record_commands(std::vector<EngineCommand>&, const ProjectData&, ThemeRecord::Key) {}

// Groove counts 0 and 6 go out as 1 and 6; bpm passes unchanged and Sequencer::set_tempo() limits
// it.
cmd::SetTempo tempo_command(const ProjectData& p) {
    // The engine counts at least one tick per step.
    return cmd::SetTempo{std::max<uint8_t>(p.project_params[PARAM_GROOVE_EVEN], 1),
                         std::max<uint8_t>(p.project_params[PARAM_GROOVE_ODD], 1), p.bpm};
}

cmd::SetClockSource clock_source_command(const ProjectData& p) {
    return cmd::SetClockSource{p.clock_source == ClockSource::MidiIn};
}

}  // namespace kilnmoth
