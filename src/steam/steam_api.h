// The calls the tracker makes into the Steam client library, one method per flat C function (or a
// short fixed sequence of them). The real implementation, FlatSteamApi, calls the functions the
// loader found in the library; tests drive the Steam Input manager with a fake.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kilnmoth {

using SteamHandle = uint64_t;  // controller, action-set and action handles alike; 0 = none
inline constexpr int STEAM_MAX_CONTROLLERS = 16;
using SteamControllerList = std::array<SteamHandle, STEAM_MAX_CONTROLLERS>;

struct SteamStickData {
    float x = 0.0f;
    float y = 0.0f;  // positive is up
};

// Main thread only, like the library's own manual-dispatch mode.
class SteamApi {
  public:
    virtual ~SteamApi() = default;

    // SteamAPI_InitFlat, then SteamAPI_ManualDispatch_Init when it succeeded.
    virtual bool init() = 0;
    // SteamAPI_ManualDispatch_RunFrame on the pipe, then take and free every pending callback.
    virtual void pump_callbacks() = 0;
    virtual void shutdown() = 0;  // SteamAPI_Shutdown

    // SteamAPI_SteamInput_v006, then ISteamInput_Init; false when either fails.
    virtual bool input_init(bool explicitly_call_run_frame) = 0;
    virtual bool input_set_manifest_path(const std::string& absolute_path) = 0;
    virtual void input_run_frame() = 0;
    virtual SteamHandle input_action_set_handle(const char* name) = 0;
    virtual SteamHandle input_digital_action_handle(const char* name) = 0;
    virtual SteamHandle input_analog_action_handle(const char* name) = 0;
    // Fills the first entries of out; returns how many (0..16).
    virtual int input_connected_controllers(SteamControllerList& out) = 0;
    virtual void input_activate_action_set(SteamHandle controller, SteamHandle action_set) = 0;
    virtual int input_type_for_handle(SteamHandle controller) = 0;  // ESteamInputType value
    virtual bool input_digital_pressed(SteamHandle controller, SteamHandle action) = 0;
    virtual SteamStickData input_analog_data(SteamHandle controller, SteamHandle action) = 0;
};

// Loads the client library's functions; nullptr when the library or one of its functions is
// missing. Called only when the start conditions say Steam should run.
using SteamApiLoader = std::function<std::unique_ptr<SteamApi>()>;

// An initialised Steam API. Shared by whoever holds the connection; the last holder to let go
// shuts the API down.
class SteamClient {
  public:
    // Initialises the API; nullptr when it refuses (then it is not shut down either).
    static std::shared_ptr<SteamClient> start(std::unique_ptr<SteamApi> api);
    ~SteamClient();
    SteamClient(const SteamClient&) = delete;
    SteamClient& operator=(const SteamClient&) = delete;

    SteamApi& api() { return *api_; }

  private:
    explicit SteamClient(std::unique_ptr<SteamApi> api) : api_(std::move(api)) {}
    std::unique_ptr<SteamApi> api_;
};

}  // namespace kilnmoth
