// The undo and redo stacks: one step per edit action, at most 512 kept (the oldest goes first).
// Repeated steps of one value merge into one: both digits of a hex pair typed into one cell, and
// value steps (EDIT held with a direction) repeated on one cell with no other edit in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "sampler/sample_slot_data.h"
#include "state/project_changes.h"

namespace kilnmoth {

inline constexpr std::size_t UNDO_STEPS_KEPT = 512;

// How an edit was made, for merging.
enum class EditKind : uint8_t {
    Single,          // stands alone
    HexFirstDigit,   // the first digit of a pair; the second may join it
    HexSecondDigit,  // joins the first digit typed into the same cell
    ValueStep,       // joins the value step just before it on the same cell
};

// A sampler slot an edit filled (a microphone take), with what it held before and after.
struct SampleSlotChange {
    uint8_t slot = 0;
    SampleSlotData before;
    SampleSlotData after;
};

struct UndoStep {
    ProjectChanges changes;
    EditPlace place;  // where the edit was made
    EditKind kind = EditKind::Single;
    std::vector<SampleSlotChange> slots;  // in the order they were filled
};

class UndoHistory {
  public:
    // A finished edit. It merges into the last step when it may, else it becomes a new step; either
    // way the redo steps are gone.
    void record(UndoStep step);
    // An edit action that changed nothing: the next step starts anew.
    void end_merging() { merging_open_ = false; }

    // The step to undo, moved to the redo side; null when there is none.
    const UndoStep* step_back();
    // The step to redo, moved back to the undo side; null when there is none.
    const UndoStep* step_forward();

    void clear();  // load, new project and the resets start a new history

    std::size_t undo_count() const { return undo_.size(); }
    std::size_t redo_count() const { return redo_.size(); }

  private:
    bool merges_into_last(const UndoStep& step) const;

    std::deque<UndoStep> undo_;
    std::deque<UndoStep> redo_;
    bool merging_open_ = false;  // the last step was the last edit and may take a repeat
};

}  // namespace kilnmoth
