// The model's right to write its project folder: the lock of that folder (persistence/
// project_folder_claim.h), so that no other program, and no other model, writes it meanwhile.
// Only the model that took the lock holds it. A copy of the model is a copy of its records, not a
// second writer: copying yields a holder with no folder held, which still takes locks when the
// original did, so the copy's saves are refused while another model or program holds their folder.
// Moving carries the lock. UI thread (or the headless export's thread).
#pragma once

#include <chrono>
#include <optional>

#include "persistence/project_folder_claim.h"

namespace kilnmoth {

class ProjectWriteLock {
  public:
    ProjectWriteLock() = default;  // takes no locks (a test's model)
    // Takes the lock of each folder it writes, waiting this long for another holder.
    explicit ProjectWriteLock(std::chrono::milliseconds wait) : claim_(std::in_place, wait) {}

    ProjectWriteLock(ProjectWriteLock&&) noexcept = default;
    ProjectWriteLock& operator=(ProjectWriteLock&&) noexcept = default;
    ProjectWriteLock(const ProjectWriteLock& other) {
        if (other.claim_) claim_.emplace(other.claim_->wait());
    }
    // The folder held here is given up.
    ProjectWriteLock& operator=(const ProjectWriteLock& other) {
        if (this != &other) *this = ProjectWriteLock(other);
        return *this;
    }
    ~ProjectWriteLock() = default;

    // The claim on the folder written; null when no locks are taken.
    ProjectFolderClaim* claim() { return claim_ ? &*claim_ : nullptr; }
    const ProjectFolderClaim* claim() const { return claim_ ? &*claim_ : nullptr; }

  private:
    std::optional<ProjectFolderClaim> claim_;
};

}  // namespace kilnmoth
