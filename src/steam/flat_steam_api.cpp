/*
 * Forwards each call to the client library through the function table in f_. After a successful
 * init, pump_callbacks drains the library's queue, and input_init fetches the interface pointer
 * that the other input methods check. While that pointer is null, they do nothing or return false,
 * 0 or an empty value, so callers need no separate check for missing controller input.
 */
#include "steam/flat_steam_api.h"

#include <algorithm>

namespace kilnmoth {

namespace {

// The UI thread must never spin on a misbehaving library: a pump takes at most this many callbacks
// and leaves the rest for the next pass.
constexpr int MAX_CALLBACKS_PER_PUMP = 256;

}  // namespace

bool FlatSteamApi::init() {
    steam_flat::SteamErrMsg error{};
    if (f_.init_flat(&error) != steam_flat::STEAM_API_INIT_OK) return false;
    // Manual dispatch is chosen only once the library is up, and before the first pump, which
    // relies on it.
    f_.manual_dispatch_init();
    return true;
}

void FlatSteamApi::pump_callbacks() {
    const steam_flat::HSteamPipe pipe = f_.get_hsteam_pipe();
    f_.manual_dispatch_run_frame(pipe);
    // No callback of our own is registered: each pending one is only taken and released.
    steam_flat::CallbackMsg message{};
    // The limit is tested before the fetch, so no callback is taken at the limit without being
    // released. With 300 pending, this pump releases 256 and leaves 44.
    for (int i = 0; i < MAX_CALLBACKS_PER_PUMP && f_.manual_dispatch_get_next_callback(pipe, &message); ++i) {
        f_.manual_dispatch_free_last_callback(pipe);
    }
}

void FlatSteamApi::shutdown() {
    // Cleared first, since the interface belongs to the library; later input calls then take their
    // null path.
    input_ = nullptr;
    f_.shutdown();
}

bool FlatSteamApi::input_init(bool explicitly_call_run_frame) {
    input_ = f_.steam_input_v006();
    if (input_ == nullptr) return false;
    return f_.input_init(input_, explicitly_call_run_frame);
}

bool FlatSteamApi::input_set_manifest_path(const std::string& absolute_path) {
    if (input_ == nullptr) return false;
    return f_.input_set_manifest_path(input_, absolute_path.c_str());
}

// Needed when input_init was told that the caller runs the frames; the library then refreshes
// controller state here.
void FlatSteamApi::input_run_frame() {
    // The argument is documented as reserved; the library expects true.
    if (input_ != nullptr) f_.input_run_frame(input_, true);
}

SteamHandle FlatSteamApi::input_action_set_handle(const char* name) {
    return input_ == nullptr ? 0 : f_.input_get_action_set_handle(input_, name);
}

SteamHandle FlatSteamApi::input_digital_action_handle(const char* name) {
    return input_ == nullptr ? 0 : f_.input_get_digital_action_handle(input_, name);
}

SteamHandle FlatSteamApi::input_analog_action_handle(const char* name) {
    return input_ == nullptr ? 0 : f_.input_get_analog_action_handle(input_, name);
}

int FlatSteamApi::input_connected_controllers(SteamControllerList& out) {
    if (input_ == nullptr) return 0;
    // Sized to the library's own maximum, because the call receives no array length.
    steam_flat::InputHandle handles[steam_flat::STEAM_INPUT_MAX_COUNT] = {};
    const int count =
        std::clamp(f_.input_get_connected_controllers(input_, handles), 0, STEAM_MAX_CONTROLLERS);
    // Entries of out past count keep their old values, so callers must go by the returned count.
    for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = handles[i];
    return count;
}

void FlatSteamApi::input_activate_action_set(SteamHandle controller, SteamHandle action_set) {
    if (input_ != nullptr) f_.input_activate_action_set(input_, controller, action_set);
}

int FlatSteamApi::input_type_for_handle(SteamHandle controller) {
    // 0 is the library's unknown type, the same answer as for a controller it cannot identify.
    return input_ == nullptr ? 0 : f_.input_get_input_type_for_handle(input_, controller);
}

bool FlatSteamApi::input_digital_pressed(SteamHandle controller, SteamHandle action) {
    if (input_ == nullptr) return false;
    // Gives the current state, not the moment of pressing: a held button reads true on each call.
    return f_.input_get_digital_action_data(input_, controller, action).bState;
}

SteamStickData FlatSteamApi::input_analog_data(SteamHandle controller, SteamHandle action) {
    if (input_ == nullptr) return {};
    const steam_flat::InputAnalogActionData data =
        f_.input_get_analog_action_data(input_, controller, action);
    return {data.x, data.y};
}

}  // namespace kilnmoth
