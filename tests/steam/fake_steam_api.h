// A scripted Steam client: tests set which controllers are connected, their input types, the
// pressed actions and the stick, and read back every call the manager made.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "steam/steam_api.h"

namespace kilnmoth {

// The script and the log of one fake client, held by shared pointer so that a test can set it up
// beforehand and still read it after the fake is destroyed.
struct FakeSteamState {
    bool init_succeeds = true;
    std::vector<SteamHandle> controllers;
    std::map<SteamHandle, int> input_types;  // missing: 0, unknown
    std::set<std::string> pressed;           // digital action names held down
    SteamStickData stick;

    // Kept in call order, so tests can check sequence as well as number. Action set activations go
    // to their own list, and input type queries are not logged.
    std::vector<std::string> calls;  // "init", "input_init:1", "run_frame", "digital:edit", ...
    std::optional<std::string> manifest_path;
    std::vector<std::pair<SteamHandle, SteamHandle>> activations;  // (controller, action set)
    std::map<std::string, SteamHandle> handles;                    // every looked-up name
    int shutdowns = 0;

    // Compares whole entries: "read:edit" counts the reads of that action, while "read:" alone
    // matches none.
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += (c == call);
        return n;
    }
};

class FakeSteamApi : public SteamApi {
  public:
    explicit FakeSteamApi(std::shared_ptr<FakeSteamState> state) : s_(std::move(state)) {}

    bool init() override {
        // Logged before the result is decided, so a failed start also shows up.
        s_->calls.push_back("init");
        return s_->init_succeeds;
    }
    void pump_callbacks() override { s_->calls.push_back("pump"); }
    void shutdown() override {
        s_->calls.push_back("shutdown");
        ++s_->shutdowns;
    }
    bool input_init(bool explicitly_call_run_frame) override {
        // The flag is written into the entry, so a test can tell which way input was started.
        s_->calls.push_back(explicitly_call_run_frame ? "input_init:1" : "input_init:0");
        return true;
    }
    bool input_set_manifest_path(const std::string& absolute_path) override {
        s_->calls.push_back("manifest");
        s_->manifest_path = absolute_path;
        return true;
    }
    void input_run_frame() override { s_->calls.push_back("run_frame"); }
    SteamHandle input_action_set_handle(const char* name) override { return handle("set:", name); }
    SteamHandle input_digital_action_handle(const char* name) override { return handle("digital:", name); }
    SteamHandle input_analog_action_handle(const char* name) override { return handle("analog:", name); }
    int input_connected_controllers(SteamControllerList& out) override {
        s_->calls.push_back("controllers");
        // Fills the front of the list and leaves the entries past the returned count untouched.
        for (std::size_t i = 0; i < s_->controllers.size(); ++i) out[i] = s_->controllers[i];
        return static_cast<int>(s_->controllers.size());
    }
    void input_activate_action_set(SteamHandle controller, SteamHandle action_set) override {
        s_->activations.emplace_back(controller, action_set);
    }
    int input_type_for_handle(SteamHandle controller) override {
        const auto it = s_->input_types.find(controller);
        return it == s_->input_types.end() ? 0 : it->second;
    }
    bool input_digital_pressed(SteamHandle controller, SteamHandle action) override {
        // name_of returns by value; binding it to a const reference keeps the string alive until
        // the function ends.
        const std::string& name = name_of(action);
        s_->calls.push_back("read:" + name);
        // Only the first connected controller reports presses. Reads from others are logged too
        // but give false.
        return controller == first_controller() && s_->pressed.contains(name);
    }
    SteamStickData input_analog_data(SteamHandle controller, SteamHandle action) override {
        s_->calls.push_back("read:" + name_of(action));
        // The scripted stick is returned whatever the action handle is; the log shows which action
        // was asked for.
        return controller == first_controller() ? s_->stick : SteamStickData{};
    }

  private:
    // Distinct non-zero handles per kind and name, so reading with the wrong handle shows.
    SteamHandle handle(const std::string& kind, const char* name) {
        const std::string key = kind + name;
        s_->calls.push_back("lookup:" + key);
        // The size is taken before the insertion, so the first name gets 0x1000 and the second
        // 0x1007. A repeated lookup returns the existing handle but is logged again.
        auto [it, added] = s_->handles.try_emplace(key, 0x1000 + s_->handles.size() * 7);
        return it->second;
    }
    std::string name_of(SteamHandle h) const {
        for (const auto& [key, value] : s_->handles) {
            // Cuts off the kind, so "digital:edit" becomes "edit", the form used in pressed. A
            // handle that was never given out yields "?".
            if (value == h) return key.substr(key.find(':') + 1);
        }
        return "?";
    }
    SteamHandle first_controller() const { return s_->controllers.empty() ? 0 : s_->controllers.front(); }

    std::shared_ptr<FakeSteamState> s_;
};

}  // namespace kilnmoth
