// Keeping the engine's copy of the project in step: the engine never reads the model, so every edit
// queues the record it changed, and a full sync queues the whole project. What a record sends is
// audio/record_commands.h's; this file only says which record the cursor is on.
#include <algorithm>

#include "audio/project_sync_commands.h"
#include "audio/record_commands.h"
#include "project/record_kinds.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

uint8_t u8(std::size_t v) {
    return static_cast<uint8_t>(v);
}

}  // namespace

void TrackerModel::sync_cell_to_audio() {
    const auto send = [&](auto key) { append_record_commands(pending_commands, project, key); };
    switch (active_screen) {
        case ScreenId::Mapping:
        case ScreenId::Theme:
            return;  // nothing the engine plays
        case ScreenId::Project:
            return send(TempoRecord::Key{});
        case ScreenId::Mixer:
            return send(MixerStripRecord::Key{u8(std::min(cursors[ScreenId::Mixer].col, MIXER_TRACK_MAX))});
        case ScreenId::Song:
            return send(SongCellRecord::Key{u8(std::min(cursors[ScreenId::Song].row, SONG_ROW_MAX)),
                                            u8(std::min(cursors[ScreenId::Song].col, SONG_TRACK_MAX))});
        case ScreenId::Chain:
            return send(
                ChainRowRecord::Key{active_chain, u8(std::min(cursors[ScreenId::Chain].row, CHAIN_ROW_MAX))});
        case ScreenId::Phrase:
            return send(PhraseStepRecord::Key{active_phrase,
                                              u8(std::min(cursors[ScreenId::Phrase].row, PHRASE_STEP_MAX))});
        case ScreenId::Instrument:
        case ScreenId::Modulators:
            return send(InstrumentRecord::Key{u8(active_instrument % NUM_INSTRUMENTS)});
        case ScreenId::Table:
            return send(TableRowRecord::Key{u8(active_table % NUM_INSTRUMENTS),
                                            u8(std::min(cursors[ScreenId::Table].row, TABLE_ROW_MAX))});
        case ScreenId::TrackFx:
            return send(TrackFxRecord::Key{u8(std::min(active_track, ACTIVE_TRACK_MAX))});
        case ScreenId::GlobalFx:
            return send(GlobalFxRecord::Key{});
    }
}

void TrackerModel::queue_full_audio_sync() {
    append_full_project_sync(pending_commands, project);
}

}  // namespace kilnmoth
