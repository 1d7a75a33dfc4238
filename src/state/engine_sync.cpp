// Keeping the engine's copy of the project in step: the engine never reads the model, so every edit
// queues the record it changed, and a full sync queues the whole project.
#include <algorithm>

#include "audio/project_sync_commands.h"
#include "state/project_changes.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

uint8_t u8(std::size_t v) {
    return static_cast<uint8_t>(v);
}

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
            const std::size_t track = std::min(cursors[ScreenId::Mixer].col, MIXER_TRACK_MAX);
            pending_commands.emplace_back(cmd::SetMixerChannel{u8(track), project.mixer[track]});
            return;
        }
        case ScreenId::Song:
            pending_commands.emplace_back(cmd::SetSongCell{
                u8(std::min(cursors[ScreenId::Song].row, SONG_ROW_MAX)),
                u8(std::min(cursors[ScreenId::Song].col, SONG_TRACK_MAX)), song_cell_at_cursor()});
            return;
        case ScreenId::Chain: {
            const ChainRow& r = chain_row_at_cursor();
            pending_commands.emplace_back(
                cmd::SetChainRow{active_chain, u8(std::min(cursors[ScreenId::Chain].row, CHAIN_ROW_MAX)),
                                 r.phrase, r.transpose});
            return;
        }
        case ScreenId::Phrase:
            pending_commands.emplace_back(cmd::SetPhraseStep{
                active_phrase, u8(std::min(cursors[ScreenId::Phrase].row, PHRASE_STEP_MAX)),
                phrase_step_at_cursor()});
            return;
        case ScreenId::Instrument:
        case ScreenId::Modulators: {
            const uint8_t n = active_instrument % NUM_INSTRUMENTS;
            pending_commands.emplace_back(cmd::SetInstrument{n, project.instruments[n]});
            pending_commands.emplace_back(cmd::SetDrumKit{n, project.drum_kits[n]});
            return;
        }
        case ScreenId::Table:
            pending_commands.emplace_back(cmd::SetTableRow{
                u8(active_table % NUM_INSTRUMENTS), u8(std::min(cursors[ScreenId::Table].row, TABLE_ROW_MAX)),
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
    append_full_project_sync(pending_commands, project);
}

}  // namespace kilnmoth
