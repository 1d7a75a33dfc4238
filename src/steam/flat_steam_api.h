// SteamApi over the client library's flat C functions, found by the loader (steam_api_loader.h).
#pragma once

#include <memory>

#include "steam/steam_api.h"
#include "steam/steam_flat_api.h"

namespace kilnmoth {

class FlatSteamApi final : public SteamApi {
  public:
    // Every entry of functions must be set (the loader only builds complete tables).
    explicit FlatSteamApi(const steam_flat::SteamFlatFunctions& functions) : f_(functions) {}

    bool init() override;
    void pump_callbacks() override;
    void shutdown() override;
    bool input_init(bool explicitly_call_run_frame) override;
    bool input_set_manifest_path(const std::string& absolute_path) override;
    void input_run_frame() override;
    SteamHandle input_action_set_handle(const char* name) override;
    SteamHandle input_digital_action_handle(const char* name) override;
    SteamHandle input_analog_action_handle(const char* name) override;
    int input_connected_controllers(SteamControllerList& out) override;
    void input_activate_action_set(SteamHandle controller, SteamHandle action_set) override;
    int input_type_for_handle(SteamHandle controller) override;
    bool input_digital_pressed(SteamHandle controller, SteamHandle action) override;
    SteamStickData input_analog_data(SteamHandle controller, SteamHandle action) override;

  private:
    steam_flat::SteamFlatFunctions f_;
    steam_flat::ISteamInput* input_ = nullptr;  // set by input_init; every input call needs it
};

}  // namespace kilnmoth
