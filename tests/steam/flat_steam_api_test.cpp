// FlatSteamApi over a table of plain C functions standing in for the client library's exports.
#include "steam/flat_steam_api.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kilnmoth {
namespace {

namespace flat = steam_flat;

// The library's side of the calls; one instance per test, reached by the free functions below.
struct LibraryState {
    int init_result = flat::STEAM_API_INIT_OK;
    bool input_available = true;
    int pending_callbacks = 0;
    int freed_callbacks = 0;
    int controller_count = 1;
    std::vector<std::string> calls;
    std::string manifest;
    bool run_frame_arg = false;
    flat::InputHandle read_controller = 0;
    flat::InputDigitalActionHandle read_action = 0;
};
// Plain C function pointers carry no context argument, so the functions in the table find the
// current test's state through this global. It is null outside a fixture's lifetime, and a
// function that touches it then would dereference null.
LibraryState* lib = nullptr;

// A made-up address used only for its identity: the functions here compare it or ignore it, and
// none reads through it.
flat::ISteamInput* const INPUT = reinterpret_cast<flat::ISteamInput*>(0x5000);
constexpr flat::HSteamPipe PIPE = 7;

int init_flat(flat::SteamErrMsg* error) {
    lib->calls.push_back("InitFlat");
    if (lib->init_result != flat::STEAM_API_INIT_OK) std::strcpy(*error, "no Steam client");
    return lib->init_result;
}
void manual_dispatch_init() {
    lib->calls.push_back("ManualDispatch_Init");
}
flat::HSteamPipe get_pipe() {
    return PIPE;
}
void run_frame(flat::HSteamPipe pipe) {
    lib->calls.push_back("RunFrame:" + std::to_string(pipe));
}
// Reports a message without consuming it; only free_callback lowers the pending count, so a pump
// that skipped the free would be handed the same callback again. A wrong pipe gets false, which
// would leave the freed count at 0.
bool next_callback(flat::HSteamPipe pipe, flat::CallbackMsg* msg) {
    if (pipe != PIPE || lib->pending_callbacks == 0) return false;
    msg->m_iCallback = 331;
    return true;
}
void free_callback(flat::HSteamPipe) {
    --lib->pending_callbacks;
    ++lib->freed_callbacks;
}
void shutdown() {
    lib->calls.push_back("Shutdown");
}
flat::ISteamInput* steam_input() {
    return lib->input_available ? INPUT : nullptr;
}
bool input_init(flat::ISteamInput* self, bool explicit_frames) {
    lib->calls.push_back(std::string("Init:") + (self == INPUT ? "input" : "?") +
                         (explicit_frames ? ":1" : ":0"));
    return true;
}
bool set_manifest(flat::ISteamInput*, const char* path) {
    lib->manifest = path;
    return true;
}
void input_run_frame(flat::ISteamInput*, bool reserved) {
    lib->run_frame_arg = reserved;
}
flat::InputActionSetHandle set_handle(flat::ISteamInput*, const char* name) {
    return std::strcmp(name, "TrackerCore") == 0 ? 11 : 0;
}
// The handle is the length of the name, so a test can tell that the right string arrived:
// "export_audio" has 12 characters and gives 12.
flat::InputDigitalActionHandle digital_handle(flat::ISteamInput*, const char* name) {
    return std::strlen(name);
}
flat::InputAnalogActionHandle analog_handle(flat::ISteamInput*, const char*) {
    return 99;
}
// Writes no more than STEAM_INPUT_MAX_COUNT handles but returns the raw count. With
// controller_count at 40 it returns 40, so the caller has to clamp before using the result as a
// length.
int connected(flat::ISteamInput*, flat::InputHandle* out) {
    for (int i = 0; i < lib->controller_count && i < flat::STEAM_INPUT_MAX_COUNT; ++i) out[i] = 100 + i;
    return lib->controller_count;
}
void activate(flat::ISteamInput*, flat::InputHandle, flat::InputActionSetHandle) {}
int input_type(flat::ISteamInput*, flat::InputHandle) {
    return 13;
}
flat::InputDigitalActionData digital_data(flat::ISteamInput*, flat::InputHandle c,
                                          flat::InputDigitalActionHandle a) {
    lib->read_controller = c;
    lib->read_action = a;
    return {true, true};
}
flat::InputAnalogActionData analog_data(flat::ISteamInput*, flat::InputHandle,
                                        flat::InputAnalogActionHandle) {
    return {0, 0.25f, -0.75f, true};
}

// The initialisers are positional and must follow the member order of SteamFlatFunctions. Some
// entries share a signature, such as manual_dispatch_init and shutdown, so swapping those two
// would still compile.
flat::SteamFlatFunctions table() {
    return {init_flat,      manual_dispatch_init, get_pipe,   run_frame,    next_callback,   free_callback,
            shutdown,       steam_input,          input_init, set_manifest, input_run_frame, set_handle,
            digital_handle, analog_handle,        connected,  activate,     input_type,      digital_data,
            analog_data};
}

class FlatSteamApiTest : public ::testing::Test {
  protected:
    // This body runs after api has been built, and the destructor body runs before api is
    // destroyed. So lib is null at both moments, and FlatSteamApi must not call a table function
    // that uses lib while it is constructed or destroyed.
    FlatSteamApiTest() { lib = &state; }
    ~FlatSteamApiTest() override { lib = nullptr; }
    LibraryState state;
    FlatSteamApi api{table()};
};

TEST_F(FlatSteamApiTest, InitStartsManualDispatchOnlyOnSuccess) {
    EXPECT_TRUE(api.init());
    EXPECT_EQ(state.calls, (std::vector<std::string>{"InitFlat", "ManualDispatch_Init"}));

    state.calls.clear();
    // A code other than STEAM_API_INIT_OK must stop the sequence: manual dispatch is not started
    // on a client that refused.
    state.init_result = 2;  // k_ESteamAPIInitResult_NoSteamClient
    EXPECT_FALSE(api.init());
    EXPECT_EQ(state.calls, (std::vector<std::string>{"InitFlat"}));
}

TEST_F(FlatSteamApiTest, PumpFreesEveryPendingCallbackButNeverSpins) {
    state.pending_callbacks = 3;
    api.pump_callbacks();
    EXPECT_EQ(state.calls, (std::vector<std::string>{"RunFrame:7"}));
    EXPECT_EQ(state.freed_callbacks, 3);

    // The count of 3 freed above is not reset, so the limit below covers both pumps together. The
    // second pump has to stop by its own cap, with callbacks still waiting.
    state.pending_callbacks = 1'000'000;  // a library that never runs dry
    api.pump_callbacks();
    EXPECT_GT(state.pending_callbacks, 0);
    EXPECT_LT(state.freed_callbacks, 10'000);
}

TEST_F(FlatSteamApiTest, InputCallsPassTheInterfaceAndResults) {
    ASSERT_TRUE(api.input_init(true));
    EXPECT_EQ(state.calls.back(), "Init:input:1");
    EXPECT_TRUE(api.input_set_manifest_path("/games/kilnmoth/steam_input_manifest.vdf"));
    EXPECT_EQ(state.manifest, "/games/kilnmoth/steam_input_manifest.vdf");
    api.input_run_frame();
    EXPECT_TRUE(state.run_frame_arg);
    EXPECT_EQ(api.input_action_set_handle("TrackerCore"), 11u);
    EXPECT_EQ(api.input_digital_action_handle("export_audio"), 12u);

    state.controller_count = 40;  // more than the array holds: clamped
    SteamControllerList list{};
    EXPECT_EQ(api.input_connected_controllers(list), STEAM_MAX_CONTROLLERS);
    // Handles are 100 + i, so the sixteenth entry is 100 + 15 = 115, which shows the array was
    // filled to its end.
    EXPECT_EQ(list[15], 115u);

    // The controller and the action are different numbers, so passing them in the wrong order
    // would show up in the two recorded values.
    EXPECT_TRUE(api.input_digital_pressed(101, 12));
    EXPECT_EQ(state.read_controller, 101u);
    EXPECT_EQ(state.read_action, 12u);
    const SteamStickData stick = api.input_analog_data(101, 99);
    EXPECT_FLOAT_EQ(stick.x, 0.25f);
    EXPECT_FLOAT_EQ(stick.y, -0.75f);
    EXPECT_EQ(api.input_type_for_handle(101), 13);
}

TEST_F(FlatSteamApiTest, MissingInputInterfaceGivesNeutralAnswers) {
    // steam_input() now returns null. The fakes would answer true, 11 or one controller if they
    // were called, so the false and zero results below show that the wrapper answered by itself.
    // The empty manifest confirms that set_manifest was not reached.
    state.input_available = false;
    EXPECT_FALSE(api.input_init(true));
    EXPECT_FALSE(api.input_set_manifest_path("/x"));
    api.input_run_frame();
    SteamControllerList list{};
    EXPECT_EQ(api.input_connected_controllers(list), 0);
    EXPECT_EQ(api.input_action_set_handle("TrackerCore"), 0u);
    EXPECT_FALSE(api.input_digital_pressed(100, 1));
    EXPECT_TRUE(state.manifest.empty());
}

}  // namespace
}  // namespace kilnmoth
