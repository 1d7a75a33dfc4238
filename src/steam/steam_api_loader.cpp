/*
 * Turns a folder into a working SteamApi in three steps: build the library's full path, open it,
 * and resolve every function into one table that FlatSteamApi receives. Small wrappers with the
 * same names on Windows and elsewhere hide the system's loader calls, so the code after them is
 * shared. A failure on the way becomes an error text, which make_steam_api_loader reduces to
 * nullptr.
 */
#include "steam/steam_api_loader.h"

#include "steam/flat_steam_api.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kilnmoth {

namespace {

#if defined(_WIN32)
using LibraryHandle = HMODULE;
constexpr char PATH_SEPARATOR = '\\';
// The size test keeps p[2] in range. "C:\app" passes, while "C:app", which is relative to the
// drive's current folder, and a path starting with two backslashes do not.
bool is_absolute(const std::string& p) {
    return p.size() > 2 && p[1] == ':' && (p[2] == '\\' || p[2] == '/');
}
LibraryHandle open_library(const std::string& path) {
    // With a full path, the altered search order looks for the library's own dependencies in its folder.
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
void* find_symbol(LibraryHandle lib, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(lib, name));
}
void close_library(LibraryHandle lib) {
    FreeLibrary(lib);
}
std::string last_library_error() {
    return "error " + std::to_string(GetLastError());
}
#else
using LibraryHandle = void*;
constexpr char PATH_SEPARATOR = '/';
bool is_absolute(const std::string& p) {
    return !p.empty() && p.front() == '/';
}
// RTLD_NOW resolves the library's undefined symbols at once, so an unmet dependency fails here and
// not in a later call. RTLD_LOCAL keeps its symbols from being used to resolve libraries loaded
// afterwards.
LibraryHandle open_library(const std::string& path) {
    // A name with a slash is opened as that exact file; no search path is consulted.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
void* find_symbol(LibraryHandle lib, const char* name) {
    return dlsym(lib, name);
}
void close_library(LibraryHandle lib) {
    dlclose(lib);
}
// dlerror describes the latest failure and clears it, so it must be read before another dl call;
// null means no error is pending.
std::string last_library_error() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}
#endif

// Collects look-up failures so that bind_all can run straight through and its caller checks once
// at the end. It does not own the library handle.
class SymbolBinder {
  public:
    explicit SymbolBinder(LibraryHandle lib) : lib_(lib) {}

    template <typename Fn>
    void bind(Fn& slot, const char* name) {
        void* address = find_symbol(lib_, name);
        // Only the first failure is kept. If two functions are absent, the error names the one
        // bind_all asks for earlier.
        if (address == nullptr && missing_.empty()) missing_ = name;
        slot = reinterpret_cast<Fn>(address);
    }
    const std::string& first_missing() const { return missing_; }

  private:
    LibraryHandle lib_;
    std::string missing_;
};

// The field supplies the function type and the string supplies the address, and the compiler
// cannot check that the two belong together. A field added to SteamFlatFunctions needs a bind here
// too, or it stays null without first_missing noticing.
steam_flat::SteamFlatFunctions bind_all(SymbolBinder& b) {
    steam_flat::SteamFlatFunctions f;
    b.bind(f.init_flat, "SteamAPI_InitFlat");
    b.bind(f.manual_dispatch_init, "SteamAPI_ManualDispatch_Init");
    b.bind(f.get_hsteam_pipe, "SteamAPI_GetHSteamPipe");
    b.bind(f.manual_dispatch_run_frame, "SteamAPI_ManualDispatch_RunFrame");
    b.bind(f.manual_dispatch_get_next_callback, "SteamAPI_ManualDispatch_GetNextCallback");
    b.bind(f.manual_dispatch_free_last_callback, "SteamAPI_ManualDispatch_FreeLastCallback");
    b.bind(f.shutdown, "SteamAPI_Shutdown");
    b.bind(f.steam_input_v006, "SteamAPI_SteamInput_v006");
    b.bind(f.input_init, "SteamAPI_ISteamInput_Init");
    b.bind(f.input_set_manifest_path, "SteamAPI_ISteamInput_SetInputActionManifestFilePath");
    b.bind(f.input_run_frame, "SteamAPI_ISteamInput_RunFrame");
    b.bind(f.input_get_action_set_handle, "SteamAPI_ISteamInput_GetActionSetHandle");
    b.bind(f.input_get_digital_action_handle, "SteamAPI_ISteamInput_GetDigitalActionHandle");
    b.bind(f.input_get_analog_action_handle, "SteamAPI_ISteamInput_GetAnalogActionHandle");
    b.bind(f.input_get_connected_controllers, "SteamAPI_ISteamInput_GetConnectedControllers");
    b.bind(f.input_activate_action_set, "SteamAPI_ISteamInput_ActivateActionSet");
    b.bind(f.input_get_input_type_for_handle, "SteamAPI_ISteamInput_GetInputTypeForHandle");
    b.bind(f.input_get_digital_action_data, "SteamAPI_ISteamInput_GetDigitalActionData");
    b.bind(f.input_get_analog_action_data, "SteamAPI_ISteamInput_GetAnalogActionData");
    return f;
}

}  // namespace

SteamApiLoadResult load_steam_api_from_folder(const std::string& folder) {
    if (!is_absolute(folder)) return std::string("steam library folder is not absolute: ") + folder;
    std::string path = folder;
    // The absolute-path check has ruled out an empty folder, so back() is valid. On Linux
    // "/opt/app" gains a separator, while "/" is used as it is.
    if (path.back() != PATH_SEPARATOR && path.back() != '/') path += PATH_SEPARATOR;
    path += STEAM_API_LIBRARY_NAME;

    LibraryHandle lib = open_library(path);
    if (lib == nullptr) return "cannot open " + path + ": " + last_library_error();
    SymbolBinder binder(lib);
    const steam_flat::SteamFlatFunctions functions = bind_all(binder);
    if (!binder.first_missing().empty()) {
        // None of the library's functions has been called through the table yet, and the table is
        // dropped on return, so no address into the unloaded code is used later.
        close_library(lib);
        return path + " lacks " + binder.first_missing();
    }
    // The library stays loaded for the rest of the process: the client starts threads of its own
    // that may outlive SteamAPI_Shutdown, and unloading the code under them would crash.
    return std::unique_ptr<SteamApi>(std::make_unique<FlatSteamApi>(functions));
}

SteamApiLoadResult load_steam_api_beside_executable(const Environment& env) {
    const std::optional<std::string> executable = env.executable_path();
    if (!executable) return std::string("cannot locate the executable");
    const std::size_t slash = executable->find_last_of("/\\");
    if (slash == std::string::npos) return "executable path has no folder: " + *executable;
    // A slash at index 0 is kept: "/tracker" gives "/", where an empty string would fail the
    // absolute-path check. "/opt/app/tracker" gives "/opt/app".
    return load_steam_api_from_folder(executable->substr(0, slash == 0 ? 1 : slash));
}

SteamApiLoader make_steam_api_loader(const Environment& env) {
    // Nothing is opened until the returned function is called. The error text is dropped here, and
    // SteamClient::start treats the null pointer as no client.
    return [&env]() -> std::unique_ptr<SteamApi> {
        SteamApiLoadResult result = load_steam_api_beside_executable(env);
        if (auto* api = std::get_if<std::unique_ptr<SteamApi>>(&result)) return std::move(*api);
        return nullptr;
    };
}

}  // namespace kilnmoth
