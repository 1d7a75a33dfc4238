/*
 * Diffs, replays and merges edits as per-kind lists of keyed before/after values. diff_projects
 * fills the lists, apply_changes writes one side back, queue_change_sync turns the keys into
 * engine commands and place_showing picks the screen to end on. Record kinds supply the reading
 * and writing; RecordPlace adds only the mapping from a key to a screen and selection. Commands
 * are built from the project passed in, not from the stored sides, so a side has to be applied
 * before its sync is queued.
 */
#include "state/project_changes.h"

#include <algorithm>
#include <utility>

#include "audio/record_commands.h"
#include "project/screen_id.h"

namespace kilnmoth {

namespace {

// Points every track cursor at one track, as moving between tracks does.
void show_track(BootStateToml& view, uint8_t track) {
    // All three move together: the Song and Mixer cursors hold the track as their column, so
    // changing active_track alone would leave them on another track.
    view.active_track = view.cursors[ScreenId::Song].col = view.cursors[ScreenId::Mixer].col = track;
}

// Per record kind: whether a view shows a record, and the screen and selection that show it. The
// records themselves (keys, values) are in project/record_kinds.h, their commands in
// audio/record_commands.h.
template <class Record>
struct RecordPlace;

template <>
struct RecordPlace<SongCellRecord> {
    using Key = SongCellRecord::Key;
    // The key is ignored: on the Song screen a change to any cell counts as shown, and the cursor
    // stays where it is.
    static bool shown_by(const BootStateToml& view, Key) { return view.active_screen == ScreenId::Song; }
    static void show(BootStateToml& view, Key k) {
        view.active_screen = ScreenId::Song;
        view.cursors[ScreenId::Song].row = k.row;
        show_track(view, k.track);
    }
};

template <>
struct RecordPlace<ChainRowRecord> {
    using Key = ChainRowRecord::Key;
    // The row is not compared. With chain 5 open, a change in any row of chain 5 counts as shown,
    // while one in chain 6 does not.
    static bool shown_by(const BootStateToml& view, Key k) {
        return view.active_screen == ScreenId::Chain && view.active_chain == k.chain;
    }
    static void show(BootStateToml& view, Key k) {
        view.active_screen = ScreenId::Chain;
        view.active_chain = k.chain;
        view.cursors[ScreenId::Chain].row = k.row;
    }
};

template <>
struct RecordPlace<PhraseStepRecord> {
    using Key = PhraseStepRecord::Key;
    static bool shown_by(const BootStateToml& view, Key k) {
        return view.active_screen == ScreenId::Phrase && view.active_phrase == k.phrase;
    }
    static void show(BootStateToml& view, Key k) {
        view.active_screen = ScreenId::Phrase;
        view.active_phrase = k.phrase;
        view.cursors[ScreenId::Phrase].row = k.step;
    }
};

template <>
struct RecordPlace<InstrumentRecord> {
    using Key = InstrumentRecord::Key;
    // Modulators counts as showing the instrument too, so a change seen from there does not switch
    // to the Instrument screen. The selection is wrapped before comparing: a value equal to
    // NUM_INSTRUMENTS matches instrument 0.
    static bool shown_by(const BootStateToml& view, Key k) {
        return (view.active_screen == ScreenId::Instrument || view.active_screen == ScreenId::Modulators) &&
               view.active_instrument % NUM_INSTRUMENTS == k.instrument;
    }
    static void show(BootStateToml& view, Key k) {
        view.active_screen = ScreenId::Instrument;
        view.active_instrument = k.instrument;
    }
};

template <>
struct RecordPlace<TableRowRecord> {
    using Key = TableRowRecord::Key;
    static bool shown_by(const BootStateToml& view, Key k) {
        return view.active_screen == ScreenId::Table && view.active_table % NUM_INSTRUMENTS == k.table;
    }
    static void show(BootStateToml& view, Key k) {
        view.active_screen = ScreenId::Table;
        view.active_table = k.table;
        view.cursors[ScreenId::Table].row = k.row;
    }
};

template <>
struct RecordPlace<MixerStripRecord> {
    using Key = MixerStripRecord::Key;
    static bool shown_by(const BootStateToml& view, Key) { return view.active_screen == ScreenId::Mixer; }
    static void show(BootStateToml& view, Key k) {
        view.active_screen = ScreenId::Mixer;
        show_track(view, k.track);
    }
};

template <>
struct RecordPlace<TrackFxRecord> {
    using Key = TrackFxRecord::Key;
    // Unlike the mixer, this screen counts only for the active track's record, so the track has to
    // match as well.
    static bool shown_by(const BootStateToml& view, Key k) {
        return view.active_screen == ScreenId::TrackFx && view.active_track == k.track;
    }
    static void show(BootStateToml& view, Key k) {
        view.active_screen = ScreenId::TrackFx;
        show_track(view, k.track);
    }
};

// The three single records: the send effects, the tempo settings and the theme.
template <class Record, ScreenId Screen>
struct SingleRecordPlace {
    using Key = typename Record::Key;
    // The screen alone decides here, and show leaves every selection and cursor untouched.
    static bool shown_by(const BootStateToml& view, Key) { return view.active_screen == Screen; }
    static void show(BootStateToml& view, Key) { view.active_screen = Screen; }
};

template <>
struct RecordPlace<GlobalFxRecord> : SingleRecordPlace<GlobalFxRecord, ScreenId::GlobalFx> {};
template <>
struct RecordPlace<TempoRecord> : SingleRecordPlace<TempoRecord, ScreenId::Project> {};
template <>
struct RecordPlace<ThemeRecord> : SingleRecordPlace<ThemeRecord, ScreenId::Theme> {};

// Calls f(list) for each record kind's change list, in tuple order.
template <class Changes, class F>
void each_list(Changes& changes, F&& f) {
    // The comma fold runs strictly left to right, which is what fixes the order of both the queued
    // commands and the search for a place.
    std::apply([&](auto&... lists) { (f(lists), ...); }, changes.lists);
}

// decltype(list) carries a reference, and const for read-only changes; decay strips both so that
// value_type can be named.
template <class List>
using KindOf = typename std::decay_t<List>::value_type::RecordKind;

template <class List>
void merge_list(List& into, const List& from) {
    // Records are matched by key. One found only in the later edit is appended with its own
    // before, since the earlier edit did not change it.
    for (const auto& c : from) {
        auto same = std::find_if(into.begin(), into.end(), [&](const auto& e) { return e.key == c.key; });
        if (same == into.end())
            into.push_back(c);
        else
            same->after = c.after;
    }
    // Runs after the whole fold, when the final after is known: 10 to 20 followed by 20 to 10
    // leaves 10 to 10 and is dropped, while 20 to 30 would leave 10 to 30.
    std::erase_if(into, [](const auto& e) { return e.before == e.after; });
}

// Two tuples have to be walked in step, which each_list cannot do, so an index pairs the lists of
// the same kind.
template <std::size_t... I>
void merge_lists(ProjectChanges& earlier, const ProjectChanges& later, std::index_sequence<I...>) {
    (merge_list(std::get<I>(earlier.lists), std::get<I>(later.lists)), ...);
}

}  // namespace

bool ProjectChanges::empty() const {
    return record_count() == 0;
}

std::size_t ProjectChanges::record_count() const {
    std::size_t n = 0;
    each_list(*this, [&](const auto& list) { n += list.size(); });
    return n;
}

ProjectChanges diff_projects(const ProjectData& before, const ProjectData& after) {
    ProjectChanges changes;
    each_list(changes, [&](auto& list) {
        using Record = KindOf<decltype(list)>;
        Record::each_key([&](const auto& key) {
            // Binding by const reference works whether read returns a reference or a temporary;
            // the values are copied only when a difference is stored.
            const auto& was = Record::read(before, key);
            const auto& now = Record::read(after, key);
            if (!(was == now)) list.push_back({key, was, now});
        });
    });
    return changes;
}

// Values are written without looking at what the project holds now, so anything edited in these
// records since the diff is overwritten. Records not listed stay as they are.
void apply_changes(ProjectData& project, const ProjectChanges& changes, ChangeSide side) {
    each_list(changes, [&](const auto& list) {
        using Record = KindOf<decltype(list)>;
        for (const auto& c : list)
            Record::write(project, c.key, side == ChangeSide::Before ? c.before : c.after);
    });
}

// For a shared key the later before is discarded unchecked, so the later edit must start from the
// state the earlier one left.
void merge_changes(ProjectChanges& earlier, const ProjectChanges& later) {
    merge_lists(earlier, later, std::make_index_sequence<std::tuple_size_v<decltype(earlier.lists)>>{});
}

void queue_change_sync(std::vector<EngineCommand>& out, const ProjectData& project,
                       const ProjectChanges& changes) {
    each_list(changes, [&](const auto& list) {
        for (const auto& c : list) append_record_commands(out, project, c.key);
    });
}

// One pass answers both questions: is any changed record already visible, and where is the first
// one. Because first starts as a copy of where, parts of the view that show does not set, and
// selected_pad, carry over. With phrase 3 open, a change to chain 2 row 4 alone moves to that row;
// if phrase 3 changed too, the place stays. With no changes, where comes back unchanged.
EditPlace place_showing(const ProjectChanges& changes, EditPlace where) {
    bool shown = false;
    bool placed = false;
    EditPlace first = where;
    each_list(changes, [&](const auto& list) {
        using Place = RecordPlace<KindOf<decltype(list)>>;
        for (const auto& c : list) {
            shown = shown || Place::shown_by(where.view, c.key);
            if (!placed) Place::show(first.view, c.key);
            placed = true;
        }
    });
    return shown ? where : first;
}

}  // namespace kilnmoth
