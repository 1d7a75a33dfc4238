// What one edit changed in the project, record by record: each changed song cell, chain row, phrase
// step, table row, instrument (with its drum kit), mixer strip, track-effect block, the send
// effects, the tempo settings and the theme, with its bytes before and after. Found by comparing
// the project before and after the edit, so every way of editing is covered without hooks of its
// own; undo and redo put one side back and re-send exactly the records they touched.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "audio/engine_command.h"
#include "audio/project_sync_commands.h"
#include "persistence/boot_state_toml.h"
#include "project/project_records.h"

namespace kilnmoth {

// Where the user was: the screen, the selection and the cursors (the set the state file keeps),
// and the drum pad the instrument screen edits.
struct EditPlace {
    BootStateToml view;
    uint8_t selected_pad = 0;
    bool operator==(const EditPlace&) const = default;
};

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

// Record kinds. Each names its key, reads and writes its value in a project, queues the commands a
// normal edit of it queues, and knows the place (screen and selection) that shows it.
struct SongCellRecord {
    struct Key {
        uint8_t row, track;
        bool operator==(const Key&) const = default;
    };
    using Value = OptByte;
};
struct ChainRowRecord {
    struct Key {
        uint8_t chain, row;
        bool operator==(const Key&) const = default;
    };
    using Value = ChainRow;
};
struct PhraseStepRecord {
    struct Key {
        uint8_t phrase, step;
        bool operator==(const Key&) const = default;
    };
    using Value = PhraseStep;
};
struct InstrumentRecord {
    struct Key {
        uint8_t instrument;
        bool operator==(const Key&) const = default;
    };
    using Value = InstrumentWithKit;
};
struct TableRowRecord {
    struct Key {
        uint8_t table, row;
        bool operator==(const Key&) const = default;
    };
    using Value = TableRow;
};
struct MixerStripRecord {
    struct Key {
        uint8_t track;
        bool operator==(const Key&) const = default;
    };
    using Value = ChannelStrip;
};
struct TrackFxRecord {
    struct Key {
        uint8_t track;
        bool operator==(const Key&) const = default;
    };
    using Value = TrackFxSlot;
};
struct GlobalFxRecord {
    struct Key {
        bool operator==(const Key&) const = default;
    };
    using Value = GlobalFxParams;
};
struct TempoRecord {
    struct Key {
        bool operator==(const Key&) const = default;
    };
    using Value = TempoSettings;
};
struct ThemeRecord {
    struct Key {
        bool operator==(const Key&) const = default;
    };
    using Value = ThemePalette;
};

template <class Record>
struct RecordChange {
    using RecordKind = Record;
    typename Record::Key key;
    typename Record::Value before;
    typename Record::Value after;
};

template <class Record>
using RecordChanges = std::vector<RecordChange<Record>>;

// In the order a place is looked for: the first changed record's screen is shown when the screen
// the edit was made on shows none of them.
struct ProjectChanges {
    std::tuple<RecordChanges<SongCellRecord>, RecordChanges<ChainRowRecord>, RecordChanges<PhraseStepRecord>,
               RecordChanges<InstrumentRecord>, RecordChanges<TableRowRecord>,
               RecordChanges<MixerStripRecord>, RecordChanges<TrackFxRecord>, RecordChanges<GlobalFxRecord>,
               RecordChanges<TempoRecord>, RecordChanges<ThemeRecord>>
        lists;

    bool empty() const;
    std::size_t record_count() const;
};

enum class ChangeSide : uint8_t { Before, After };

// Every record that differs between the two projects (names and sample files are not edits).
ProjectChanges diff_projects(const ProjectData& before, const ProjectData& after);

// Writes one side of every change into the project.
void apply_changes(ProjectData& project, const ProjectChanges& changes, ChangeSide side);

// Folds a later edit of the same records into an earlier one: the earlier "before" stays, the
// later "after" wins; records back where they started are dropped.
void merge_changes(ProjectChanges& earlier, const ProjectChanges& later);

// The engine commands a normal edit of each changed record queues, with the project's values.
void queue_change_sync(std::vector<EngineCommand>& out, const ProjectData& project,
                       const ProjectChanges& changes);

// The place an undo or redo moves to: `where` when it shows one of the changed records, else the
// screen and selection that show the first of them.
EditPlace place_showing(const ProjectChanges& changes, EditPlace where);

}  // namespace kilnmoth
