// What one edit changed in the project, record by record (the kinds in project/record_kinds.h): each
// changed song cell, chain row, phrase step, table row, instrument (with its drum kit), mixer strip,
// track-effect block, the send effects, the tempo settings and the theme, with its bytes before and
// after. Found by comparing the project before and after the edit, so every way of editing is
// covered without hooks of its own; undo and redo put one side back and re-send exactly the records
// they touched (with audio/record_commands.h). What is undo's own here: which screen shows a record.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "audio/engine_command.h"
#include "persistence/boot_state_toml.h"
#include "project/project_records.h"
#include "project/record_kinds.h"

namespace kilnmoth {

// Where the user was: the screen, the selection and the cursors (the set the state file keeps),
// and the drum pad the instrument screen edits.
struct EditPlace {
    BootStateToml view;
    uint8_t selected_pad = 0;
    bool operator==(const EditPlace&) const = default;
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

template <class Kinds>
struct ChangeListsOf;
template <class... Record>
struct ChangeListsOf<std::tuple<Record...>> {
    using type = std::tuple<RecordChanges<Record>...>;
};

// One list per record kind, in RecordKinds order: the order a place is looked for (the first changed
// record's screen is shown when the screen the edit was made on shows none of them) and the order
// the changed records are sent.
struct ProjectChanges {
    ChangeListsOf<RecordKinds>::type lists;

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
