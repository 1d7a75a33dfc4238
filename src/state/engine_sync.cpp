// Keeping the engine's copy of the project in step: the engine never reads the model, so every edit
// queues the record it changed, and a full sync queues the whole project.
#include <algorithm>

#include "state/project_changes.h"
#include "state/tracker_model.h"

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

uint8_t u8(std::size_t v) {
    return static_cast<uint8_t>(v);
}

// Chains and phrases 00..0F are always sent whole (the demo and blank songs live there); above that
// only rows in use, so an empty project stays well inside the engine's 4096-command queue.
constexpr int ALWAYS_SENT_BLOCKS = 0x10;

}  // namespace

void TrackerModel::sync_cell_to_audio() {
    switch (active_screen) {
        case ScreenId::Mapping:
        case ScreenId::Theme:
            return;  // nothing the engine plays
        case ScreenId::Project:
            pending_commands.emplace_back(clock_source_command(project));
            pending_commands.emplace_back(tempo_command(project));
            return;
        case ScreenId::Mixer: {
            const std::size_t track = std::min(mixer_cursor_track, MIXER_TRACK_MAX);
            pending_commands.emplace_back(cmd::SetMixerChannel{u8(track), project.mixer[track]});
            return;
        }
        case ScreenId::Song:
            pending_commands.emplace_back(cmd::SetSongCell{u8(std::min(song_cursor_row, SONG_ROW_MAX)),
                                                           u8(std::min(song_cursor_track, SONG_TRACK_MAX)),
                                                           song_cell_at_cursor()});
            return;
        case ScreenId::Chain: {
            const ChainRow& r = chain_row_at_cursor();
            pending_commands.emplace_back(cmd::SetChainRow{
                active_chain, u8(std::min(chain_cursor_row, CHAIN_ROW_MAX)), r.phrase, r.transpose});
            return;
        }
        case ScreenId::Phrase:
            pending_commands.emplace_back(cmd::SetPhraseStep{
                active_phrase, u8(std::min(phrase_cursor_step, PHRASE_STEP_MAX)), phrase_step_at_cursor()});
            return;
        case ScreenId::Instrument:
        case ScreenId::Modulators: {
            const uint8_t n = active_instrument % NUM_INSTRUMENTS;
            pending_commands.emplace_back(cmd::SetInstrument{n, project.instruments[n]});
            pending_commands.emplace_back(cmd::SetDrumKit{n, project.drum_kits[n]});
            return;
        }
        case ScreenId::Table:
            pending_commands.emplace_back(cmd::SetTableRow{u8(active_table % NUM_INSTRUMENTS),
                                                           u8(std::min(table_cursor_row, TABLE_ROW_MAX)),
                                                           table_row_at_cursor()});
            return;
        case ScreenId::TrackFx: {
            const std::size_t track = std::min(active_track, ACTIVE_TRACK_MAX);
            pending_commands.emplace_back(cmd::SetTrackFx{u8(track), project.track_fx[track]});
            return;
        }
        case ScreenId::GlobalFx:
            pending_commands.emplace_back(cmd::SetGlobalFx{project.global_fx});
            return;
    }
}

void TrackerModel::queue_full_audio_sync() {
    const ProjectData& p = project;
    pending_commands.emplace_back(tempo_command(p));
    pending_commands.emplace_back(cmd::SetGlobalFx{p.global_fx});
    for (int i = 0; i < NUM_INSTRUMENTS; ++i) {
        pending_commands.emplace_back(cmd::SetInstrument{u8(i), p.instruments[i]});
        pending_commands.emplace_back(cmd::SetDrumKit{u8(i), p.drum_kits[i]});
    }
    for (int t = 0; t < NUM_INSTRUMENTS; ++t) {
        for (int r = 0; r < ROWS_PER_BLOCK; ++r) {
            const TableRow& row = p.tables[t][r];
            if (table_row_in_use(row)) pending_commands.emplace_back(cmd::SetTableRow{u8(t), u8(r), row});
        }
    }
    for (int t = 0; t < NUM_TRACKS; ++t) {
        pending_commands.emplace_back(cmd::SetMixerChannel{u8(t), p.mixer[t]});
        pending_commands.emplace_back(cmd::SetTrackFx{u8(t), p.track_fx[t]});
    }
    for (int r = 0; r < SONG_ROWS; ++r) {
        for (int t = 0; t < NUM_TRACKS; ++t) {
            pending_commands.emplace_back(cmd::SetSongCell{u8(r), u8(t), p.song_chains[r][t]});
        }
    }
    for (int c = 0; c < NUM_CHAINS; ++c) {
        for (int r = 0; r < ROWS_PER_BLOCK; ++r) {
            const ChainRow& row = p.chains[c][r];
            if (c < ALWAYS_SENT_BLOCKS || chain_row_in_use(row))
                pending_commands.emplace_back(cmd::SetChainRow{u8(c), u8(r), row.phrase, row.transpose});
        }
    }
    for (int ph = 0; ph < NUM_PHRASES; ++ph) {
        for (int s = 0; s < ROWS_PER_BLOCK; ++s) {
            const PhraseStep& step = p.phrases[ph][s];
            if (ph < ALWAYS_SENT_BLOCKS || phrase_step_in_use(step))
                pending_commands.emplace_back(cmd::SetPhraseStep{u8(ph), u8(s), step});
        }
    }
}

}  // namespace kilnmoth
