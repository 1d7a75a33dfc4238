#include "state/project_changes.h"

#include <algorithm>
#include <utility>

#include "project/screen_id.h"

namespace kilnmoth {

namespace {

uint8_t u8(int v) {
    return static_cast<uint8_t>(v);
}

// Points every track cursor at one track, as moving between tracks does.
void show_track(BootStateToml& view, uint8_t track) {
    view.active_track = view.cursors[ScreenId::Song].col = view.cursors[ScreenId::Mixer].col = track;
}

// Per record kind: its keys, its value in a project, its engine commands and the place showing it.
template <class Record>
struct RecordOps;

template <>
struct RecordOps<SongCellRecord> {
    using Key = SongCellRecord::Key;
    template <class F>
    static void each_key(F&& f) {
        for (int r = 0; r < SONG_ROWS; ++r)
            for (int t = 0; t < NUM_TRACKS; ++t) f(Key{u8(r), u8(t)});
    }
    static OptByte read(const ProjectData& p, Key k) { return p.song_chains[k.row][k.track]; }
    static void write(ProjectData& p, Key k, const OptByte& v) { p.song_chains[k.row][k.track] = v; }
    static void sync(std::vector<EngineCommand>& out, const ProjectData& p, Key k) {
        out.emplace_back(cmd::SetSongCell{k.row, k.track, read(p, k)});
    }
    static bool shown_by(const BootStateToml& view, Key) { return view.active_screen == ScreenId::Song; }
    static void show(BootStateToml& view, Key k) {
        view.active_screen = ScreenId::Song;
        view.cursors[ScreenId::Song].row = k.row;
        show_track(view, k.track);
    }
};

template <>
struct RecordOps<ChainRowRecord> {
    using Key = ChainRowRecord::Key;
    template <class F>
    static void each_key(F&& f) {
        for (int c = 0; c < NUM_CHAINS; ++c)
            for (int r = 0; r < ROWS_PER_BLOCK; ++r) f(Key{u8(c), u8(r)});
    }
    static const ChainRow& read(const ProjectData& p, Key k) { return p.chains[k.chain][k.row]; }
    static void write(ProjectData& p, Key k, const ChainRow& v) { p.chains[k.chain][k.row] = v; }
    static void sync(std::vector<EngineCommand>& out, const ProjectData& p, Key k) {
        const ChainRow& r = read(p, k);
        out.emplace_back(cmd::SetChainRow{k.chain, k.row, r.phrase, r.transpose});
    }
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
struct RecordOps<PhraseStepRecord> {
    using Key = PhraseStepRecord::Key;
    template <class F>
    static void each_key(F&& f) {
        for (int ph = 0; ph < NUM_PHRASES; ++ph)
            for (int s = 0; s < ROWS_PER_BLOCK; ++s) f(Key{u8(ph), u8(s)});
    }
    static const PhraseStep& read(const ProjectData& p, Key k) { return p.phrases[k.phrase][k.step]; }
    static void write(ProjectData& p, Key k, const PhraseStep& v) { p.phrases[k.phrase][k.step] = v; }
    static void sync(std::vector<EngineCommand>& out, const ProjectData& p, Key k) {
        out.emplace_back(cmd::SetPhraseStep{k.phrase, k.step, read(p, k)});
    }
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
struct RecordOps<InstrumentRecord> {
    using Key = InstrumentRecord::Key;
    template <class F>
    static void each_key(F&& f) {
        for (int i = 0; i < NUM_INSTRUMENTS; ++i) f(Key{u8(i)});
    }
    static InstrumentWithKit read(const ProjectData& p, Key k) {
        return {p.instruments[k.instrument], p.drum_kits[k.instrument]};
    }
    static void write(ProjectData& p, Key k, const InstrumentWithKit& v) {
        p.instruments[k.instrument] = v.slot;
        p.drum_kits[k.instrument] = v.kit;
    }
    static void sync(std::vector<EngineCommand>& out, const ProjectData& p, Key k) {
        out.emplace_back(cmd::SetInstrument{k.instrument, p.instruments[k.instrument]});
        out.emplace_back(cmd::SetDrumKit{k.instrument, p.drum_kits[k.instrument]});
    }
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
struct RecordOps<TableRowRecord> {
    using Key = TableRowRecord::Key;
    template <class F>
    static void each_key(F&& f) {
        for (int t = 0; t < NUM_INSTRUMENTS; ++t)
            for (int r = 0; r < ROWS_PER_BLOCK; ++r) f(Key{u8(t), u8(r)});
    }
    static const TableRow& read(const ProjectData& p, Key k) { return p.tables[k.table][k.row]; }
    static void write(ProjectData& p, Key k, const TableRow& v) { p.tables[k.table][k.row] = v; }
    static void sync(std::vector<EngineCommand>& out, const ProjectData& p, Key k) {
        out.emplace_back(cmd::SetTableRow{k.table, k.row, read(p, k)});
    }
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
struct RecordOps<MixerStripRecord> {
    using Key = MixerStripRecord::Key;
    template <class F>
    static void each_key(F&& f) {
        for (int t = 0; t < NUM_TRACKS; ++t) f(Key{u8(t)});
    }
    static const ChannelStrip& read(const ProjectData& p, Key k) { return p.mixer[k.track]; }
    static void write(ProjectData& p, Key k, const ChannelStrip& v) { p.mixer[k.track] = v; }
    static void sync(std::vector<EngineCommand>& out, const ProjectData& p, Key k) {
        out.emplace_back(cmd::SetMixerChannel{k.track, read(p, k)});
    }
    static bool shown_by(const BootStateToml& view, Key) { return view.active_screen == ScreenId::Mixer; }
    static void show(BootStateToml& view, Key k) {
        view.active_screen = ScreenId::Mixer;
        show_track(view, k.track);
    }
};

template <>
struct RecordOps<TrackFxRecord> {
    using Key = TrackFxRecord::Key;
    template <class F>
    static void each_key(F&& f) {
        for (int t = 0; t < NUM_TRACKS; ++t) f(Key{u8(t)});
    }
    static const TrackFxSlot& read(const ProjectData& p, Key k) { return p.track_fx[k.track]; }
    static void write(ProjectData& p, Key k, const TrackFxSlot& v) { p.track_fx[k.track] = v; }
    static void sync(std::vector<EngineCommand>& out, const ProjectData& p, Key k) {
        out.emplace_back(cmd::SetTrackFx{k.track, read(p, k)});
    }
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
struct WholeRecordOps {
    using Key = typename Record::Key;
    template <class F>
    static void each_key(F&& f) {
        f(Key{});
    }
    static bool shown_by(const BootStateToml& view, Key) { return view.active_screen == Screen; }
    static void show(BootStateToml& view, Key) { view.active_screen = Screen; }
};

template <>
struct RecordOps<GlobalFxRecord> : WholeRecordOps<GlobalFxRecord, ScreenId::GlobalFx> {
    static const GlobalFxParams& read(const ProjectData& p, Key) { return p.global_fx; }
    static void write(ProjectData& p, Key, const GlobalFxParams& v) { p.global_fx = v; }
    static void sync(std::vector<EngineCommand>& out, const ProjectData& p, Key) {
        out.emplace_back(cmd::SetGlobalFx{p.global_fx});
    }
};

template <>
struct RecordOps<TempoRecord> : WholeRecordOps<TempoRecord, ScreenId::Project> {
    static TempoSettings read(const ProjectData& p, Key) { return {p.project_params, p.bpm, p.clock_source}; }
    static void write(ProjectData& p, Key, const TempoSettings& v) {
        p.project_params = v.params;
        p.bpm = v.bpm;
        p.clock_source = v.clock_source;
    }
    static void sync(std::vector<EngineCommand>& out, const ProjectData& p, Key) {
        out.emplace_back(clock_source_command(p));
        out.emplace_back(tempo_command(p));
    }
};

template <>
struct RecordOps<ThemeRecord> : WholeRecordOps<ThemeRecord, ScreenId::Theme> {
    static const ThemePalette& read(const ProjectData& p, Key) { return p.theme; }
    static void write(ProjectData& p, Key, const ThemePalette& v) { p.theme = v; }
    static void sync(std::vector<EngineCommand>&, const ProjectData&, Key) {}  // the engine plays no colours
};

// Calls f(list, ops) for each record kind's change list, in tuple order.
template <class Changes, class F>
void each_list(Changes& changes, F&& f) {
    std::apply([&](auto&... lists) { (f(lists), ...); }, changes.lists);
}

template <class List>
using OpsOf = RecordOps<typename std::decay_t<List>::value_type::RecordKind>;

template <class List>
void merge_list(List& into, const List& from) {
    for (const auto& c : from) {
        auto same = std::find_if(into.begin(), into.end(), [&](const auto& e) { return e.key == c.key; });
        if (same == into.end())
            into.push_back(c);
        else
            same->after = c.after;
    }
    std::erase_if(into, [](const auto& e) { return e.before == e.after; });
}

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
        using Ops = OpsOf<decltype(list)>;
        Ops::each_key([&](const auto& key) {
            const auto& was = Ops::read(before, key);
            const auto& now = Ops::read(after, key);
            if (!(was == now)) list.push_back({key, was, now});
        });
    });
    return changes;
}

void apply_changes(ProjectData& project, const ProjectChanges& changes, ChangeSide side) {
    each_list(changes, [&](const auto& list) {
        using Ops = OpsOf<decltype(list)>;
        for (const auto& c : list)
            Ops::write(project, c.key, side == ChangeSide::Before ? c.before : c.after);
    });
}

void merge_changes(ProjectChanges& earlier, const ProjectChanges& later) {
    merge_lists(earlier, later, std::make_index_sequence<std::tuple_size_v<decltype(earlier.lists)>>{});
}

void queue_change_sync(std::vector<EngineCommand>& out, const ProjectData& project,
                       const ProjectChanges& changes) {
    each_list(changes, [&](const auto& list) {
        using Ops = OpsOf<decltype(list)>;
        for (const auto& c : list) Ops::sync(out, project, c.key);
    });
}

EditPlace place_showing(const ProjectChanges& changes, EditPlace where) {
    bool shown = false;
    bool placed = false;
    EditPlace first = where;
    each_list(changes, [&](const auto& list) {
        using Ops = OpsOf<decltype(list)>;
        for (const auto& c : list) {
            shown = shown || Ops::shown_by(where.view, c.key);
            if (!placed) Ops::show(first.view, c.key);
            placed = true;
        }
    });
    return shown ? where : first;
}

}  // namespace kilnmoth
