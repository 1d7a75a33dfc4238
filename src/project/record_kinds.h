// The project's records as an edit, an undo and the engine see them, one kind per struct: the key
// that names one record, every key the project has (each_key, in the engine's order), and where the
// record's value lives in ProjectData (read, write). Names, sample files and the export settings are
// not records here: no edit of a value reaches them and the engine never plays them.
//
// Where a change goes:
// - A new field of a record (ChainRow, InstrumentSlot, ...) is its declaration in project_records.h
//   and its entry in the song file's list (record_fields.h); everything here copies whole values.
//   A field of ProjectData that belongs to a record put together from several members (TempoSettings,
//   InstrumentWithKit) is one more member of that value, read and written below.
// - A new record kind is a struct here and an entry in RecordKinds. The build then asks for its
//   engine commands (an append_record_commands overload in audio/record_commands.h) and for the
//   screen that shows it (RecordPlace in state/project_changes.cpp). Then give it its place in the
//   engine's full-project order (audio/project_sync_commands.cpp) and, when a screen's cursor edits
//   it, a case in TrackerModel::sync_cell_to_audio (state/engine_sync.cpp).
#pragma once

#include <cstdint>
#include <tuple>

#include "project/project_records.h"

namespace kilnmoth {

// The tempo bytes and the tempo derived from them travel together, with where the tempo comes from.
struct TempoSettings {
    ProjectParams params{};
    float bpm = 0.0f;
    ClockSource clock_source = ClockSource::Internal;
    bool operator==(const TempoSettings&) const = default;
};

// An instrument and its drum kit: the engine always receives them together.
struct InstrumentWithKit {
    InstrumentSlot slot;
    DrumKit kit{};
    bool operator==(const InstrumentWithKit&) const = default;
};

namespace record_kinds_detail {
inline uint8_t u8(int v) {
    return static_cast<uint8_t>(v);
}
}  // namespace record_kinds_detail

struct SongCellRecord {
    struct Key {
        uint8_t row, track;
        bool operator==(const Key&) const = default;
    };
    using Value = OptByte;
    template <class F>
    static void each_key(F&& f) {  // row by row
        using record_kinds_detail::u8;
        for (int r = 0; r < SONG_ROWS; ++r)
            for (int t = 0; t < NUM_TRACKS; ++t) f(Key{u8(r), u8(t)});
    }
    static const OptByte& read(const ProjectData& p, Key k) { return p.song_chains[k.row][k.track]; }
    static void write(ProjectData& p, Key k, const OptByte& v) { p.song_chains[k.row][k.track] = v; }
};

struct ChainRowRecord {
    struct Key {
        uint8_t chain, row;
        bool operator==(const Key&) const = default;
    };
    using Value = ChainRow;
    template <class F>
    static void each_key(F&& f) {
        using record_kinds_detail::u8;
        for (int c = 0; c < NUM_CHAINS; ++c)
            for (int r = 0; r < ROWS_PER_BLOCK; ++r) f(Key{u8(c), u8(r)});
    }
    static const ChainRow& read(const ProjectData& p, Key k) { return p.chains[k.chain][k.row]; }
    static void write(ProjectData& p, Key k, const ChainRow& v) { p.chains[k.chain][k.row] = v; }
};

struct PhraseStepRecord {
    struct Key {
        uint8_t phrase, step;
        bool operator==(const Key&) const = default;
    };
    using Value = PhraseStep;
    template <class F>
    static void each_key(F&& f) {
        using record_kinds_detail::u8;
        for (int ph = 0; ph < NUM_PHRASES; ++ph)
            for (int s = 0; s < ROWS_PER_BLOCK; ++s) f(Key{u8(ph), u8(s)});
    }
    static const PhraseStep& read(const ProjectData& p, Key k) { return p.phrases[k.phrase][k.step]; }
    static void write(ProjectData& p, Key k, const PhraseStep& v) { p.phrases[k.phrase][k.step] = v; }
};

struct InstrumentRecord {
    struct Key {
        uint8_t instrument;
        bool operator==(const Key&) const = default;
    };
    using Value = InstrumentWithKit;
    template <class F>
    static void each_key(F&& f) {
        for (int i = 0; i < NUM_INSTRUMENTS; ++i) f(Key{record_kinds_detail::u8(i)});
    }
    static InstrumentWithKit read(const ProjectData& p, Key k) {
        return {p.instruments[k.instrument], p.drum_kits[k.instrument]};
    }
    static void write(ProjectData& p, Key k, const InstrumentWithKit& v) {
        p.instruments[k.instrument] = v.slot;
        p.drum_kits[k.instrument] = v.kit;
    }
};

struct TableRowRecord {
    struct Key {
        uint8_t table, row;
        bool operator==(const Key&) const = default;
    };
    using Value = TableRow;
    template <class F>
    static void each_key(F&& f) {
        using record_kinds_detail::u8;
        for (int t = 0; t < NUM_INSTRUMENTS; ++t)
            for (int r = 0; r < ROWS_PER_BLOCK; ++r) f(Key{u8(t), u8(r)});
    }
    static const TableRow& read(const ProjectData& p, Key k) { return p.tables[k.table][k.row]; }
    static void write(ProjectData& p, Key k, const TableRow& v) { p.tables[k.table][k.row] = v; }
};

struct MixerStripRecord {
    struct Key {
        uint8_t track;
        bool operator==(const Key&) const = default;
    };
    using Value = ChannelStrip;
    template <class F>
    static void each_key(F&& f) {
        for (int t = 0; t < NUM_TRACKS; ++t) f(Key{record_kinds_detail::u8(t)});
    }
    static const ChannelStrip& read(const ProjectData& p, Key k) { return p.mixer[k.track]; }
    static void write(ProjectData& p, Key k, const ChannelStrip& v) { p.mixer[k.track] = v; }
};

struct TrackFxRecord {
    struct Key {
        uint8_t track;
        bool operator==(const Key&) const = default;
    };
    using Value = TrackFxSlot;
    template <class F>
    static void each_key(F&& f) {
        for (int t = 0; t < NUM_TRACKS; ++t) f(Key{record_kinds_detail::u8(t)});
    }
    static const TrackFxSlot& read(const ProjectData& p, Key k) { return p.track_fx[k.track]; }
    static void write(ProjectData& p, Key k, const TrackFxSlot& v) { p.track_fx[k.track] = v; }
};

// The single records: the send effects, the tempo settings and the theme. Each key type is its own,
// so an overload on the key picks the kind.
template <class Record>
struct SingleRecord {
    struct Key {
        bool operator==(const Key&) const = default;
    };
    template <class F>
    static void each_key(F&& f) {
        f(Key{});
    }
};

struct GlobalFxRecord : SingleRecord<GlobalFxRecord> {
    using Value = GlobalFxParams;
    static const GlobalFxParams& read(const ProjectData& p, Key) { return p.global_fx; }
    static void write(ProjectData& p, Key, const GlobalFxParams& v) { p.global_fx = v; }
};

struct TempoRecord : SingleRecord<TempoRecord> {
    using Value = TempoSettings;
    static TempoSettings read(const ProjectData& p, Key) { return {p.project_params, p.bpm, p.clock_source}; }
    static void write(ProjectData& p, Key, const TempoSettings& v) {
        p.project_params = v.params;
        p.bpm = v.bpm;
        p.clock_source = v.clock_source;
    }
};

struct ThemeRecord : SingleRecord<ThemeRecord> {
    using Value = ThemePalette;
    static const ThemePalette& read(const ProjectData& p, Key) { return p.theme; }
    static void write(ProjectData& p, Key, const ThemePalette& v) { p.theme = v; }
};

// Every record kind. The undo history keeps its changes in this order and, when the screen an edit
// was made on shows none of them, moves to the screen of the first changed record.
using RecordKinds =
    std::tuple<SongCellRecord, ChainRowRecord, PhraseStepRecord, InstrumentRecord, TableRowRecord,
               MixerStripRecord, TrackFxRecord, GlobalFxRecord, TempoRecord, ThemeRecord>;

// f(Record{}) for each kind, in RecordKinds order (the structs are empty tags).
template <class F>
void for_each_record_kind(F&& f) {
    std::apply([&](auto... kind) { (f(kind), ...); }, RecordKinds{});
}

}  // namespace kilnmoth
