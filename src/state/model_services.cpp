#include "state/model_services.h"

#include "sampler/mic_capture_manager.h"
#include "steam/steam_input_manager.h"

namespace kilnmoth {

ModelServices::ModelServices() = default;
ModelServices::~ModelServices() = default;
ModelServices::ModelServices(ModelServices&&) noexcept = default;
ModelServices& ModelServices::operator=(ModelServices&&) noexcept = default;

ModelServices open_model_services(ModelPlatform platform) {
    ModelServices services;
    services.mic_capture = std::make_unique<MicCaptureManager>(platform.audio_host);
    if (platform.environment)
        services.steam_input =
            std::make_unique<SteamInputManager>(*platform.environment, platform.steam_loader);
    return services;
}

}  // namespace kilnmoth
