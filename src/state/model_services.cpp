/*
 * Builds the model's services from its platform settings and fixes how they move and copy: a move
 * hands over the folder lock, a copy never does.
 */
#include "state/model_services.h"

#include "persistence/project_folder_claim.h"

namespace kilnmoth {

ModelPlatform::ModelPlatform() = default;
ModelPlatform::~ModelPlatform() = default;
ModelPlatform::ModelPlatform(ModelPlatform&&) noexcept = default;
ModelPlatform& ModelPlatform::operator=(ModelPlatform&&) noexcept = default;

ModelServices::ModelServices() = default;
// Defined here because deleting the claim needs the complete ProjectFolderClaim, which the header
// only declares.
ModelServices::~ModelServices() = default;

// The source is ignored on purpose, so project_claim starts null.
ModelServices::ModelServices(const ModelServices&) noexcept {}

ModelServices& ModelServices::operator=(const ModelServices& other) noexcept {
    // Moving a fresh object in destroys the claim held so far; the self-check keeps `a = a` from
    // dropping its own lock.
    if (this != &other) *this = ModelServices();
    return *this;
}
ModelServices::ModelServices(ModelServices&&) noexcept = default;
ModelServices& ModelServices::operator=(ModelServices&&) noexcept = default;

ModelServices open_model_services(ModelPlatform platform) {
    ModelServices services;
    if (platform.project_folder_lock_wait)
        services.project_claim = std::make_unique<ProjectFolderClaim>(*platform.project_folder_lock_wait);
    return services;
}

}  // namespace kilnmoth
