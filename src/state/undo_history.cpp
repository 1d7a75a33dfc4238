/*
 * Holds the history as two stacks that meet at the present: stepping moves a step from the back of
 * one to the back of the other, and a new edit empties the redo side. Merging is open only after
 * record has added or extended a step; stepping, clearing or an edit without effect closes it.
 */
#include "state/undo_history.h"

namespace kilnmoth {

bool UndoHistory::merges_into_last(const UndoStep& step) const {
    if (!merging_open_ || undo_.empty()) return false;
    const UndoStep& last = undo_.back();
    if (!(last.place == step.place)) return false;                 // another cell
    if (!last.slots.empty() || !step.slots.empty()) return false;  // a sample replaced stands alone
    return (last.kind == EditKind::HexFirstDigit && step.kind == EditKind::HexSecondDigit) ||
           (last.kind == EditKind::ValueStep && step.kind == EditKind::ValueStep);
}

void UndoHistory::record(UndoStep step) {
    redo_.clear();
    if (merges_into_last(step)) {
        UndoStep& last = undo_.back();
        merge_changes(last.changes, step.changes);
        last.kind = step.kind;  // a completed hex pair takes no third digit
        if (last.changes.empty()) {
            // Stepped back to where it started: nothing left to undo.
            undo_.pop_back();
            // The step now on top is an older edit, which must not absorb the next repeat.
            merging_open_ = false;
        }
        return;
    }
    undo_.push_back(std::move(step));
    if (undo_.size() > UNDO_STEPS_KEPT) undo_.pop_front();
    merging_open_ = true;
}

const UndoStep* UndoHistory::step_back() {
    merging_open_ = false;
    if (undo_.empty()) return nullptr;
    // The returned pointer leads into the redo stack and holds until that step is moved or
    // dropped.
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    return &redo_.back();
}

const UndoStep* UndoHistory::step_forward() {
    merging_open_ = false;
    if (redo_.empty()) return nullptr;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    return &undo_.back();
}

void UndoHistory::clear() {
    undo_.clear();
    redo_.clear();
    merging_open_ = false;
}

}  // namespace kilnmoth
