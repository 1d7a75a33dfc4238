// Undo and redo over the model, and the edit scope that records the steps.
#include <algorithm>
#include <string>
#include <vector>

#include "state/boot_state_model.h"
#include "state/edit_scope.h"
#include "state/tracker_model.h"

namespace kilnmoth {

// Scopes nest: only the outermost one takes the snapshot and sets the kind and sync flag, so an
// action that calls other actions yields a single step. The depth is raised before the early
// return because every destructor lowers it.
EditScope::EditScope(TrackerModel& model, EditKind kind, bool sync_changes) : model_(model) {
    if (model_.edit_depth_++ > 0) return;
    model_.edit_before_ = model_.project;
    model_.edit_place_ = EditPlace{boot_state_from_view(model_, {}), model_.selected_pad};
    model_.edit_kind_ = kind;
    model_.edit_syncs_changes_ = sync_changes;
}

// The outermost scope finds what changed by comparing the project with its snapshot, so the edits
// themselves report nothing except replaced sample slots.
EditScope::~EditScope() {
    if (--model_.edit_depth_ > 0) return;
    ProjectChanges changes = diff_projects(model_.edit_before_, model_.project);
    std::vector<SampleSlotChange> slots = std::move(model_.edit_slot_changes_);
    model_.edit_slot_changes_.clear();
    if (changes.empty() && slots.empty()) {
        // Without this, the next value step on the same cell could still join the step before this
        // idle edit.
        model_.undo_history.end_merging();
        return;
    }
    // Has to come before record, which moves the changes away.
    if (model_.edit_syncs_changes_) queue_change_sync(model_.pending_commands, model_.project, changes);
    model_.undo_history.record(
        UndoStep{std::move(changes), model_.edit_place_, model_.edit_kind_, std::move(slots)});
}

void TrackerModel::replace_sample_slot(uint8_t slot, SampleSlotData data) {
    slot = static_cast<uint8_t>(slot % NUM_SAMPLE_SLOTS);
    // Copies both the old content and the new before the next line overwrites the slot and empties
    // data.
    if (edit_depth_ > 0) edit_slot_changes_.push_back(SampleSlotChange{slot, sample_bank[slot], data});
    sample_bank[slot] = std::move(data);
    pending_uploads.push_back(slot);
}

namespace {

// Whether the slot still holds what the step left there: a sample loaded into it since then is not
// overwritten by stepping back past an older take.
bool holds(const SampleSlotData& slot, const SampleSlotData& expected) {
    return slot.name == expected.name && slot.source_path == expected.source_path &&
           slot.samples.size() == expected.samples.size();
}

}  // namespace

void TrackerModel::restore_sample_slots(const UndoStep& step, ChangeSide side) {
    const auto restore = [this, side](const SampleSlotChange& c) {
        // Undo expects the slot to hold what the edit left and puts back what was there before;
        // redo swaps the two.
        const SampleSlotData& from = side == ChangeSide::Before ? c.after : c.before;
        const SampleSlotData& to = side == ChangeSide::Before ? c.before : c.after;
        if (!holds(sample_bank[c.slot], from)) return;
        sample_bank[c.slot] = to;
        pending_uploads.push_back(c.slot);
    };
    // One edit may fill a slot twice, A to B and then B to C. Undo goes backwards, C to B to A;
    // going forwards, the first entry would expect B, find C and be skipped, leaving the slot at
    // B.
    if (side == ChangeSide::Before)
        std::for_each(step.slots.rbegin(), step.slots.rend(), restore);
    else
        std::for_each(step.slots.begin(), step.slots.end(), restore);
}

// Without the new snapshot, the open scope would compare the previous song with the new one and
// record the whole replacement as a step.
void TrackerModel::clear_undo_history() {
    undo_history.clear();
    // Inside an action (a reset started by a key), the new song is the starting point of the edit.
    if (edit_depth_ > 0) edit_before_ = project;
}

void TrackerModel::show_place(const EditPlace& place) {
    if (place.view.active_screen != active_screen) {
        // A selection and the overlays belong to the screen being left.
        end_block_selection();
        sample_browser_open = delete_confirm_open = project_browser_open = false;
    }
    apply_boot_state(place.view, *this);
    selected_pad = place.selected_pad;
    // A half-typed hex pair is dropped, so the next digit does not complete a byte begun before
    // the jump.
    hex_entry_pending = false;
}

void TrackerModel::undo() {
    // Inside an open edit, the scope would see the undo as a change of its own and record it,
    // which also wipes the redo steps.
    if (edit_depth_ > 0) return;
    const UndoStep* step = undo_history.step_back();
    if (step == nullptr) {
        status_line = "NOTHING TO UNDO";
        return;
    }
    // The project is put back first, because queue_change_sync below is handed the project along
    // with the changes and must see the restored values.
    apply_changes(project, step->changes, ChangeSide::Before);
    restore_sample_slots(*step, ChangeSide::Before);
    show_place(place_showing(step->changes, step->place));
    queue_change_sync(pending_commands, project, step->changes);
    // The step has already moved to the redo side, so undoing one of three steps reports 2 left.
    status_line = "UNDO (" + std::to_string(undo_history.undo_count()) + " LEFT)";
}

void TrackerModel::redo() {
    if (edit_depth_ > 0) return;
    const UndoStep* step = undo_history.step_forward();
    if (step == nullptr) {
        status_line = "NOTHING TO REDO";
        return;
    }
    // Repeats the edit from its After side; sample slots are refilled in their original order.
    apply_changes(project, step->changes, ChangeSide::After);
    restore_sample_slots(*step, ChangeSide::After);
    show_place(place_showing(step->changes, step->place));
    queue_change_sync(pending_commands, project, step->changes);
    status_line = "REDO (" + std::to_string(undo_history.redo_count()) + " LEFT)";
}

}  // namespace kilnmoth
