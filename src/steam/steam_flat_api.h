// The Steamworks flat C functions the tracker calls, declared here from their documented C
// signatures (steam_api_flat). Only the client library's own copy is ever called: the loader fills
// SteamFlatFunctions with the addresses it finds in that library at run time.
#pragma once

#include <cstdint>

namespace kilnmoth::steam_flat {

using HSteamPipe = int32_t;
using HSteamUser = int32_t;
using InputHandle = uint64_t;               // InputHandle_t: one connected controller
using InputActionSetHandle = uint64_t;      // InputActionSetHandle_t
using InputDigitalActionHandle = uint64_t;  // InputDigitalActionHandle_t
using InputAnalogActionHandle = uint64_t;   // InputAnalogActionHandle_t
using SteamErrMsg = char[1024];             // filled by SteamAPI_InitFlat on failure

inline constexpr int STEAM_INPUT_MAX_COUNT = 16;  // size of the GetConnectedControllers array
inline constexpr int STEAM_API_INIT_OK = 0;       // ESteamAPIInitResult k_ESteamAPIInitResult_OK

struct ISteamInput;  // opaque interface pointer handed back by SteamAPI_SteamInput_v006

// The library packs these two one byte apart (pack 1); the fields sit where natural alignment
// would put them, only the analog record's size differs (13 bytes).
#pragma pack(push, 1)
struct InputDigitalActionData {
    bool bState;   // pressed
    bool bActive;  // available in the active action set
};
struct InputAnalogActionData {
    int32_t eMode;  // EInputSourceMode
    float x;
    float y;
    bool bActive;
};
#pragma pack(pop)
static_assert(sizeof(InputDigitalActionData) == 2);
static_assert(sizeof(InputAnalogActionData) == 13);

// Filled by GetNextCallback. The library packs callback records at 4 (Linux) or 8 (Windows) bytes;
// natural alignment here is the larger of the two, so the library never writes past this record.
struct CallbackMsg {
    HSteamUser m_hSteamUser;
    int32_t m_iCallback;
    uint8_t* m_pubParam;
    int32_t m_cubParam;
};

extern "C" {
using InitFlatFn = int (*)(SteamErrMsg* out_error);  // returns ESteamAPIInitResult, 0 = OK
using ManualDispatchInitFn = void (*)();
using GetHSteamPipeFn = HSteamPipe (*)();
using ManualDispatchRunFrameFn = void (*)(HSteamPipe pipe);
using ManualDispatchGetNextCallbackFn = bool (*)(HSteamPipe pipe, CallbackMsg* out_msg);
using ManualDispatchFreeLastCallbackFn = void (*)(HSteamPipe pipe);
using ShutdownFn = void (*)();
using SteamInputV006Fn = ISteamInput* (*)();
using InputInitFn = bool (*)(ISteamInput* self, bool explicitly_call_run_frame);
using InputSetManifestPathFn = bool (*)(ISteamInput* self, const char* absolute_path);
using InputRunFrameFn = void (*)(ISteamInput* self, bool reserved_value);
using InputGetActionSetHandleFn = InputActionSetHandle (*)(ISteamInput* self, const char* name);
using InputGetDigitalActionHandleFn = InputDigitalActionHandle (*)(ISteamInput* self, const char* name);
using InputGetAnalogActionHandleFn = InputAnalogActionHandle (*)(ISteamInput* self, const char* name);
using InputGetConnectedControllersFn = int (*)(ISteamInput* self, InputHandle* out_handles);
using InputActivateActionSetFn = void (*)(ISteamInput* self, InputHandle controller,
                                          InputActionSetHandle set);
using InputGetInputTypeForHandleFn = int (*)(ISteamInput* self, InputHandle controller);  // ESteamInputType
using InputGetDigitalActionDataFn = InputDigitalActionData (*)(ISteamInput* self, InputHandle controller,
                                                               InputDigitalActionHandle action);
using InputGetAnalogActionDataFn = InputAnalogActionData (*)(ISteamInput* self, InputHandle controller,
                                                             InputAnalogActionHandle action);
}

// Every entry is required: a library missing any of them is not used at all.
struct SteamFlatFunctions {
    InitFlatFn init_flat = nullptr;                                // SteamAPI_InitFlat
    ManualDispatchInitFn manual_dispatch_init = nullptr;           // SteamAPI_ManualDispatch_Init
    GetHSteamPipeFn get_hsteam_pipe = nullptr;                     // SteamAPI_GetHSteamPipe
    ManualDispatchRunFrameFn manual_dispatch_run_frame = nullptr;  // SteamAPI_ManualDispatch_RunFrame
    ManualDispatchGetNextCallbackFn manual_dispatch_get_next_callback = nullptr;
    ManualDispatchFreeLastCallbackFn manual_dispatch_free_last_callback = nullptr;
    ShutdownFn shutdown = nullptr;                             // SteamAPI_Shutdown
    SteamInputV006Fn steam_input_v006 = nullptr;               // SteamAPI_SteamInput_v006
    InputInitFn input_init = nullptr;                          // SteamAPI_ISteamInput_Init
    InputSetManifestPathFn input_set_manifest_path = nullptr;  // ..._SetInputActionManifestFilePath
    InputRunFrameFn input_run_frame = nullptr;                 // SteamAPI_ISteamInput_RunFrame
    InputGetActionSetHandleFn input_get_action_set_handle = nullptr;
    InputGetDigitalActionHandleFn input_get_digital_action_handle = nullptr;
    InputGetAnalogActionHandleFn input_get_analog_action_handle = nullptr;
    InputGetConnectedControllersFn input_get_connected_controllers = nullptr;
    InputActivateActionSetFn input_activate_action_set = nullptr;
    InputGetInputTypeForHandleFn input_get_input_type_for_handle = nullptr;
    InputGetDigitalActionDataFn input_get_digital_action_data = nullptr;
    InputGetAnalogActionDataFn input_get_analog_action_data = nullptr;
};

}  // namespace kilnmoth::steam_flat
