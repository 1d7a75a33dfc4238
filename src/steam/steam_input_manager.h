// Steam Input for the tracker: writes the action manifest, detects the platform, connects to the
// Steam client when the program runs under it, turns the first controller's actions into one
// SteamPollResult per event-loop pass, and sets the controller glyph profile the model keeps for the
// Mapping screen. Owned by the application shell. Main thread only; holds no locks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "state/glyph_profile_choice.h"
#include "steam/platform_detection.h"
#include "steam/steam_api.h"
#include "steam/steam_input_actions.h"
#include "steam/steam_input_poll.h"

namespace kilnmoth {

inline constexpr float STEAM_STICK_THRESHOLD = 0.55f;
inline constexpr std::size_t NUM_STEAM_ONCE_ACTIONS = 5;  // preview_note .. export_audio

class SteamInputManager {
  public:
    // Writes the manifest if none is there, classifies the platform, and starts Steam when a start
    // condition holds (the loader is called only then). env is used during construction only.
    // glyph gets the profile the platform implies, or the first controller's.
    SteamInputManager(Environment& env, const SteamApiLoader& load_steam_api, GlyphProfileChoice& glyph);

    // Once per event-loop pass, after the fallback sync. With a connected controller the result holds
    // all eight held controls, and glyph follows the controller's type unless chosen by hand;
    // otherwise it is the empty summary with no held controls.
    SteamPollResult poll_events(GlyphProfileChoice& glyph);

    // Once per pass: a gamepad seen without Steam moves the desktop profile to handheld glyphs.
    void sync_gamepad_fallback_state(bool gamepad_connected, GlyphProfileChoice& glyph) const;

    const std::string& hardware_label() const { return hardware_.hardware_label; }
    bool has_steam_connection() const { return steam_connection_.has_value(); }

  private:
    struct SteamConnection {
        HeldControlFlags prev_held;  // states read by the previous poll
        std::shared_ptr<SteamClient> client;
        SteamHandle action_set = 0;
        std::array<SteamHandle, NUM_STEAM_DIGITAL_ACTIONS> digital_actions{};  // STEAM_DIGITAL_ACTIONS order
        SteamHandle navigate_stick = 0;
        std::array<bool, NUM_STEAM_ONCE_ACTIONS> prev_once{};
    };

    void start_steam(Environment& env, const SteamApiLoader& load_steam_api, GlyphProfileChoice& glyph);
    HeldControlFlags read_held_controls(SteamApi& api, SteamHandle controller) const;

    HardwareVerificationReport hardware_;
    std::optional<SteamConnection> steam_connection_;
};

}  // namespace kilnmoth
