// The four directional actions: SHIFT hops between screens, plain moves the cursor, OPT steps the
// selection, EDT steps the value under the cursor.
#include <algorithm>
#include <array>

#include "state/project_actions.h"
#include "state/screen_map.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

bool is_vertical(Direction d) {
    return d == Direction::Up || d == Direction::Down;
}

// Up and Left count down, Down and Right count up; never below 0 nor above max, never wrapping.
std::size_t saturating_step(std::size_t value, Direction d, std::size_t max) {
    // Clamping first brings an out-of-range value back in: with max 15, a stored 20 steps down to
    // 15 or up to 14.
    const std::size_t v = std::min(value, max);
    if (d == Direction::Up || d == Direction::Left) return v == 0 ? 0 : v - 1;
    return std::min(v + 1, max);
}

// Does the sum in size_t, so 255 with max 255 stays 255 instead of wrapping to 0. The braced
// size_t arguments pick the other overload; plain bytes would call this one again without end.
uint8_t saturating_step(uint8_t value, Direction d, uint8_t max) {
    return static_cast<uint8_t>(saturating_step(std::size_t{value}, d, std::size_t{max}));
}

// The selection carried along by particular hops, applied before the screen changes.
struct HopEffect {
    ScreenId from;
    ScreenId to;
    void (*apply)(TrackerModel&);
};

// A hop that is not listed here changes screen without touching any selection. Each entry reads
// the cursor of the screen being left.
constexpr std::array<HopEffect, 8> HOP_EFFECTS = {{
    {ScreenId::Mixer, ScreenId::TrackFx,
     [](TrackerModel& m) { m.select_track(m.cursors[ScreenId::Mixer].col); }},
    {ScreenId::Mixer, ScreenId::Song,
     [](TrackerModel& m) { m.select_track(m.cursors[ScreenId::Mixer].col); }},
    {ScreenId::Song, ScreenId::Mixer,
     [](TrackerModel& m) { m.cursors[ScreenId::Mixer].col = m.cursors[ScreenId::Song].col; }},
    {ScreenId::TrackFx, ScreenId::Mixer,
     [](TrackerModel& m) { m.cursors[ScreenId::Mixer].col = m.active_track; }},
    // Drill-down: song cell -> chain -> phrase -> instrument -> its table. An empty cell keeps the
    // previous selection.
    {ScreenId::Song, ScreenId::Chain,
     [](TrackerModel& m) {
         // The track follows the cursor even when the cell is empty; only the chain is kept in
         // that case.
         m.active_track = m.cursors[ScreenId::Song].col;
         if (const OptByte chain = m.song_cell_at_cursor()) m.active_chain = *chain;
     }},
    {ScreenId::Chain, ScreenId::Phrase,
     [](TrackerModel& m) {
         if (const OptByte phrase = m.chain_row_at_cursor().phrase) m.active_phrase = *phrase;
     }},
    {ScreenId::Phrase, ScreenId::Instrument,
     [](TrackerModel& m) {
         // The remainder keeps active_instrument below NUM_INSTRUMENTS whatever byte the step
         // holds.
         if (const OptByte instrument = m.phrase_step_at_cursor().instrument)
             m.active_instrument = *instrument % NUM_INSTRUMENTS;
     }},
    {ScreenId::Instrument, ScreenId::Table,
     [](TrackerModel& m) { m.active_table = m.active_instrument % NUM_INSTRUMENTS; }},
}};

}  // namespace

// Finds the neighbouring screen, carries the selection over, then switches. With an overlay open
// or no neighbour in that direction, nothing changes.
void TrackerModel::navigate_screen(Direction d) {
    if (overlay_open()) return;
    const std::optional<ScreenId> to = neighbor(active_screen, d);
    if (!to) return;
    // Must run before active_screen is reassigned, since the match is made against the screen
    // being left.
    for (const HopEffect& hop : HOP_EFFECTS) {
        if (hop.from == active_screen && hop.to == *to) hop.apply(*this);
    }
    if (*to == ScreenId::Project) refresh_project_list(*this);
    end_block_selection();  // a selection belongs to the screen it was started on
    active_screen = *to;
    hex_entry_pending = false;
}

// The first taker wins: the sample browser, then the Project screen, then the row cursor, and last
// the sideways meaning of the active screen.
void TrackerModel::move_cursor(Direction d) {
    if (sample_browser_open) {
        move_sample_browser_cursor(d);
        return;
    }
    hex_entry_pending = false;
    if (active_screen == ScreenId::Project) {  // its overlays take every direction
        move_project_cursor(d);
        return;
    }
    // Each screen has its own cursor, so its position is still there when the user comes back.
    ScreenCursor& cursor = cursors[active_screen];
    if (is_vertical(d)) {
        cursor.row = saturating_step(cursor.row, d, cursor_max(active_screen, CursorAxis::Row));
        return;
    }
    // Sideways: the screens whose sideways keys do something else than move a cursor column.
    switch (active_screen) {
        case ScreenId::Mapping:
            cycle_glyph_profile(d == Direction::Right);
            break;
        case ScreenId::Mixer:
        case ScreenId::Song:  // their column is the track
            // The stepped column is passed to select_track as the new track instead of being
            // written to the cursor here.
            select_track(saturating_step(cursor.col, d, cursor_max(active_screen, CursorAxis::Col)));
            break;
        case ScreenId::Instrument:
            // Moves one instrument at a time and stops at both ends, so Left on instrument 0 stays
            // there.
            active_instrument = saturating_step(active_instrument, d, ACTIVE_INSTRUMENT_MAX);
            break;
        case ScreenId::TrackFx:
            select_track(saturating_step(active_track, d, ACTIVE_TRACK_MAX));
            break;
        case ScreenId::GlobalFx:
            // No column to move here: sideways changes the value by one, the same step EDT with
            // Left or Right gives.
            edit_step(d == Direction::Left ? -1 : 1);
            break;
        default:
            cursor.col = saturating_step(cursor.col, d, cursor_max(active_screen, CursorAxis::Col));
            break;
    }
}

// The delete question is asked first, then the project browser, and only with both closed do the
// keys reach the Project screen's own rows and values.
void TrackerModel::move_project_cursor(Direction d) {
    if (delete_confirm_open) {
        switch (d) {
            case Direction::Up:
            case Direction::Down:
                // With just two choices, Up and Down both flip between them, while Left always
                // picks 0 and Right always picks 1.
                delete_confirm_choice = delete_confirm_choice == 0 ? 1 : 0;
                break;
            case Direction::Left:
                delete_confirm_choice = 0;
                break;
            case Direction::Right:
                delete_confirm_choice = 1;
                break;
        }
        return;
    }
    if (project_browser_open) {
        switch (d) {
            case Direction::Up:
                cycle_project_slot(*this, -1);
                break;
            case Direction::Down:
                cycle_project_slot(*this, +1);
                break;
            case Direction::Left:
                project_browser_open = false;
                break;
            case Direction::Right:
                load_selected_project(*this);
                break;
        }
        return;
    }
    if (is_vertical(d))
        cursors[ScreenId::Project].row = saturating_step(cursors[ScreenId::Project].row, d,
                                                         cursor_max(ScreenId::Project, CursorAxis::Row));
    else
        edit_step(d == Direction::Left ? -1 : 1);
}

// Up and Down stay within the list, Left climbs one folder, and Right acts on the current entry
// through sample_browser_confirm.
void TrackerModel::move_sample_browser_cursor(Direction d) {
    switch (d) {
        case Direction::Up:
            if (browser_index > 0) --browser_index;
            break;
        case Direction::Down:
            // Compares index + 1 with the size because size - 1 would wrap to a huge number on an
            // empty list. With 3 entries, index 2 gives 3 < 3 and stays.
            if (!browser_entries.empty() && browser_index + 1 < browser_entries.size()) ++browser_index;
            break;
        case Direction::Left:
            if (const std::optional<std::filesystem::path> parent = browser_parent_folder(browser_dir)) {
                browser_dir = *parent;
                // The old index belonged to the other folder's list, so the cursor restarts at the
                // top before the entries are refreshed.
                browser_index = 0;
                refresh_sample_browser_entries();
            } else {
                // With no parent folder to climb to, Left closes the browser instead.
                sample_browser_open = false;
            }
            break;
        case Direction::Right:
            sample_browser_confirm();
            break;
    }
}

// The switch only chooses which selection byte to change and its upper bound; one shared step and
// clamp follows. Screens without such a selection leave here, though a pending hex entry is
// already dropped.
void TrackerModel::opt_direction(Direction d) {
    hex_entry_pending = false;
    uint8_t* selection = nullptr;
    int bound = 0;
    switch (active_screen) {
        case ScreenId::Chain:
            selection = &active_chain, bound = ACTIVE_CHAIN_MAX;
            break;
        case ScreenId::Phrase:
            selection = &active_phrase, bound = ACTIVE_PHRASE_MAX;
            break;
        case ScreenId::Instrument:
        case ScreenId::Modulators:
            // Both screens share active_instrument, so a change on one also shows on the other.
            selection = &active_instrument, bound = ACTIVE_INSTRUMENT_MAX;
            break;
        case ScreenId::Table:
            selection = &active_table, bound = ACTIVE_TABLE_MAX;
            break;
        default:
            return;
    }
    // A page of sixteen up or down, one left or right.
    constexpr std::array<int, NUM_DIRECTIONS> OPT_STEPS = {+16, -16, -1, +1};
    // The table is indexed by Direction's numeric value, so its order must match the enum. The sum
    // is an int so that it can leave the byte range before the clamp: 5 - 16 gives -11 and ends at
    // 0, where a byte would wrap to 245.
    const int stepped = int{*selection} + OPT_STEPS[static_cast<int>(d)];
    *selection = static_cast<uint8_t>(std::clamp(stepped, 0, bound));
}

void TrackerModel::edit_direction(Direction d) {
    hex_entry_pending = false;
    // Up and down step a whole hex digit, or an octave on the phrase's note column.
    const bool octave = active_screen == ScreenId::Phrase && cursors[ScreenId::Phrase].col == PHRASE_COL_NOTE;
    // An octave is 12 semitones; elsewhere 16 changes the high hex digit and leaves the low one,
    // as in 23 to 33.
    const int coarse = octave ? 12 : 16;
    // Indexed by Direction like the table in opt_direction. On the note column Up passes +12 to
    // edit_step and Down -12; on other columns they pass +16 and -16. Right and Left pass +1 and
    // -1 everywhere.
    constexpr std::array<int, NUM_DIRECTIONS> SIGNS = {+1, -1, -1, +1};
    const int magnitude = is_vertical(d) ? coarse : 1;
    edit_step(SIGNS[static_cast<int>(d)] * magnitude);
}

}  // namespace kilnmoth
