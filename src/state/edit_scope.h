// One edit action as one undo step. Every model action that may change project data opens a scope;
// scopes nest, and only the outermost counts: it snapshots the project on entry and on exit records
// whatever changed (nothing changed records nothing). Changes made outside any scope are not
// recorded, so a test or the shell setting up records directly is never undone by accident.
#pragma once

#include "state/tracker_model.h"

namespace kilnmoth {

class EditScope {
  public:
    // sync_changes: on exit queue the engine commands of every changed record, for actions that
    // change many records (paste, cut, clone) instead of queueing their own.
    explicit EditScope(TrackerModel& model, EditKind kind = EditKind::Single, bool sync_changes = false);
    ~EditScope();
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

  private:
    TrackerModel& model_;
};

}  // namespace kilnmoth
