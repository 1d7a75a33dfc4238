// The devices the editing model drives besides its own records: microphone capture. The model owns
// them; they are built from the platform's interfaces so the real application passes its real
// adapters, tests pass fakes, and a model that must open nothing (a test's model, a copy of the
// records) has none.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace kilnmoth {

class AudioHost;
class MicCaptureManager;
class ProjectFolderClaim;

// What the services are built from. Every member may be left empty.
struct ModelPlatform {
    ModelPlatform();
    ~ModelPlatform();
    ModelPlatform(ModelPlatform&&) noexcept;
    ModelPlatform& operator=(ModelPlatform&&) noexcept;

    // Audio device library for the microphone; must outlive the model. Null: no audio library, the
    // microphone records its synthetic take ("SYNTH MIC (...)").
    AudioHost* audio_host = nullptr;
    // Set: the model locks the project folder it writes, waiting this long for another program that
    // holds it. Unset: no locks (a test's model, a working copy).
    std::optional<std::chrono::milliseconds> project_folder_lock_wait;
};

// The services themselves. A null member means the model runs without that device: the operations
// that need it do nothing.
struct ModelServices {
    std::unique_ptr<MicCaptureManager> mic_capture;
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

// UI thread. Opens the default microphone. Never fails: a missing device becomes a status text.
ModelServices open_model_services(ModelPlatform platform);

}  // namespace kilnmoth
