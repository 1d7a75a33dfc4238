/*
 * A SteamClient is constructed only after init succeeds, so the shutdown in its destructor always
 * has a matching init.
 */
#include "steam/steam_api.h"

namespace kilnmoth {

std::shared_ptr<SteamClient> SteamClient::start(std::unique_ptr<SteamApi> api) {
    if (!api || !api->init()) return nullptr;
    return std::shared_ptr<SteamClient>(new SteamClient(std::move(api)));
}

SteamClient::~SteamClient() {
    api_->shutdown();
}

}  // namespace kilnmoth
