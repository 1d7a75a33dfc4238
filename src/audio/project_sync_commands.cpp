#include "audio/project_sync_commands.h"

#include <algorithm>
#include <cstdint>

namespace kilnmoth {

namespace {

bool has_fx_command(const FxTriple& fx) {
    return std::any_of(fx.begin(), fx.end(), [](const FxSlot& s) { return s.cmd.has_value(); });
}

bool table_row_in_use(const TableRow& r) {
    return r.transpose != 0 || r.velocity || has_fx_command(r.fx);
}
bool chain_row_in_use(const ChainRow& r) {
    return r.phrase || r.transpose != 0;
}
bool phrase_step_in_use(const PhraseStep& s) {
    return s.note || s.velocity || s.instrument || has_fx_command(s.fx);
}

uint8_t u8(int v) {
    return static_cast<uint8_t>(v);
}

// Chains and phrases 00..0F are always sent whole (the demo and blank songs live there); above that
// only rows in use.
constexpr int ALWAYS_SENT_BLOCKS = 0x10;

}  // namespace

void append_full_project_sync(std::vector<EngineCommand>& out, const ProjectData& p) {
    out.emplace_back(tempo_command(p));
    out.emplace_back(cmd::SetGlobalFx{p.global_fx});
    for (int i = 0; i < NUM_INSTRUMENTS; ++i) {
        out.emplace_back(cmd::SetInstrument{u8(i), p.instruments[i]});
        out.emplace_back(cmd::SetDrumKit{u8(i), p.drum_kits[i]});
    }
    for (int t = 0; t < NUM_INSTRUMENTS; ++t) {
        for (int r = 0; r < ROWS_PER_BLOCK; ++r) {
            const TableRow& row = p.tables[t][r];
            if (table_row_in_use(row)) out.emplace_back(cmd::SetTableRow{u8(t), u8(r), row});
        }
    }
    for (int t = 0; t < NUM_TRACKS; ++t) {
        out.emplace_back(cmd::SetMixerChannel{u8(t), p.mixer[t]});
        out.emplace_back(cmd::SetTrackFx{u8(t), p.track_fx[t]});
    }
    for (int r = 0; r < SONG_ROWS; ++r) {
        for (int t = 0; t < NUM_TRACKS; ++t) {
            out.emplace_back(cmd::SetSongCell{u8(r), u8(t), p.song_chains[r][t]});
        }
    }
    for (int c = 0; c < NUM_CHAINS; ++c) {
        for (int r = 0; r < ROWS_PER_BLOCK; ++r) {
            const ChainRow& row = p.chains[c][r];
            if (c < ALWAYS_SENT_BLOCKS || chain_row_in_use(row))
                out.emplace_back(cmd::SetChainRow{u8(c), u8(r), row.phrase, row.transpose});
        }
    }
    for (int ph = 0; ph < NUM_PHRASES; ++ph) {
        for (int s = 0; s < ROWS_PER_BLOCK; ++s) {
            const PhraseStep& step = p.phrases[ph][s];
            if (ph < ALWAYS_SENT_BLOCKS || phrase_step_in_use(step))
                out.emplace_back(cmd::SetPhraseStep{u8(ph), u8(s), step});
        }
    }
}

cmd::SetTempo tempo_command(const ProjectData& p) {
    // The engine counts at least one tick per step.
    return cmd::SetTempo{std::max<uint8_t>(p.project_params[PARAM_GROOVE_EVEN], 1),
                         std::max<uint8_t>(p.project_params[PARAM_GROOVE_ODD], 1), p.bpm};
}

cmd::SetClockSource clock_source_command(const ProjectData& p) {
    return cmd::SetClockSource{p.clock_source == ClockSource::MidiIn};
}

}  // namespace kilnmoth
