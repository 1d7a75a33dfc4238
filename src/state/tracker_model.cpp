/*
 * Turns cursors and selections into references to the project records they stand on, so edits
 * through the mutable versions change the project in place. Cursor positions clamp to the last
 * valid row or column, while instrument, table and pad selections wrap by modulo. Each mutable
 * accessor here calls its const twin and casts the const away, which is sound because the model it
 * was called on is not const; the bounds are thus written once.
 */
#include "state/tracker_model.h"

#include <algorithm>
#include <utility>

namespace kilnmoth {

TrackerModel::TrackerModel() = default;

bool TrackerModel::drum_page_active() const {
    // The engine byte may exceed the engine count: with 7 engines, ENGINE_DRUM + 7 counts as the
    // drum kit too.
    return current_instrument().engine % NUM_ENGINES == ENGINE_DRUM;
}

void TrackerModel::select_track(std::size_t track) {
    // Clamped once, then stored three times, so the cursors and active_track agree even for a
    // track past the end.
    const std::size_t t = std::min(track, ACTIVE_TRACK_MAX);
    active_track = t;
    cursors[ScreenId::Song].col = t;
    cursors[ScreenId::Mixer].col = t;
}

const OptByte& TrackerModel::song_cell_at_cursor() const {
    return project.song_chains[std::min(cursors[ScreenId::Song].row, SONG_ROW_MAX)]
                              [std::min(cursors[ScreenId::Song].col, SONG_TRACK_MAX)];
}
OptByte& TrackerModel::song_cell_at_cursor() {
    return const_cast<OptByte&>(std::as_const(*this).song_cell_at_cursor());
}

const ChainRow& TrackerModel::chain_row_at_cursor() const {
    // Only the row is clamped; active_chain is used as it stands.
    return project.chains[active_chain][std::min(cursors[ScreenId::Chain].row, CHAIN_ROW_MAX)];
}
ChainRow& TrackerModel::chain_row_at_cursor() {
    return const_cast<ChainRow&>(std::as_const(*this).chain_row_at_cursor());
}

const PhraseStep& TrackerModel::phrase_step_at_cursor() const {
    return project.phrases[active_phrase][std::min(cursors[ScreenId::Phrase].row, PHRASE_STEP_MAX)];
}
PhraseStep& TrackerModel::phrase_step_at_cursor() {
    return const_cast<PhraseStep&>(std::as_const(*this).phrase_step_at_cursor());
}

const TableRow& TrackerModel::table_row_at_cursor() const {
    return project
        .tables[active_table % NUM_INSTRUMENTS][std::min(cursors[ScreenId::Table].row, TABLE_ROW_MAX)];
}
TableRow& TrackerModel::table_row_at_cursor() {
    return const_cast<TableRow&>(std::as_const(*this).table_row_at_cursor());
}

const ChannelStrip& TrackerModel::mixer_strip_at_cursor() const {
    return project.mixer[std::min(cursors[ScreenId::Mixer].col, MIXER_TRACK_MAX)];
}
ChannelStrip& TrackerModel::mixer_strip_at_cursor() {
    return const_cast<ChannelStrip&>(std::as_const(*this).mixer_strip_at_cursor());
}

const DrumPadConfig& TrackerModel::selected_pad_config() const {
    return project.drum_kits[active_instrument % NUM_INSTRUMENTS][selected_pad % ROWS_PER_BLOCK];
}
DrumPadConfig& TrackerModel::selected_pad_config() {
    return const_cast<DrumPadConfig&>(std::as_const(*this).selected_pad_config());
}

}  // namespace kilnmoth
