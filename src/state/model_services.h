// What the editing model holds besides its own records: the lock on the project folder it writes.
// A model that must lock nothing (a test's model, a copy of the records) has none.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace kilnmoth {

class ProjectFolderClaim;

// What the services are built from. Every member may be left empty.
struct ModelPlatform {
    ModelPlatform();
    ~ModelPlatform();
    ModelPlatform(ModelPlatform&&) noexcept;
    ModelPlatform& operator=(ModelPlatform&&) noexcept;

    // Set: the model locks the project folder it writes, waiting this long for another program that
    // holds it. Unset: no locks (a test's model, a working copy).
    std::optional<std::chrono::milliseconds> project_folder_lock_wait;
};

// The services themselves. A null member means the model runs without that device: the operations
// that need it do nothing.
struct ModelServices {
    std::unique_ptr<ProjectFolderClaim> project_claim;  // the lock on the project folder written

    ModelServices();
    ~ModelServices();
    ModelServices(ModelServices&&) noexcept;
    ModelServices& operator=(ModelServices&&) noexcept;
    // Devices belong to the one model that opened them: a copied model (a test's reference, a
    // working copy of the records) starts with none, and assigning a copy closes the target's.
    ModelServices(const ModelServices&) noexcept;
    ModelServices& operator=(const ModelServices&) noexcept;
};

// UI thread.
ModelServices open_model_services(ModelPlatform platform);

}  // namespace kilnmoth
