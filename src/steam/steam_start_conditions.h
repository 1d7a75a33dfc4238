// Whether to start a Steam connection, and with which app id. Checked once when the manager is built.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/environment.h"

namespace kilnmoth {

inline constexpr uint32_t STEAM_DEFAULT_APP_ID = 480;  // Valve's public test app "Spacewar"

enum class SteamStartReason {
    None,               // no reason: run without Steam
    ForcedByVariable,   // KILNMOTH_FORCE_STEAM_INIT is exactly "1"
    AppIdSet,           // SteamAppId is set
    GameIdSet,          // SteamGameId is set
    SteamProcessAlive,  // a Steam pid file under HOME names a live process
};

SteamStartReason steam_start_reason(const Environment& env);

// Unsigned 32-bit decimal number with an optional leading "+"; no white space, no sign "-".
std::optional<uint32_t> parse_u32_decimal(std::string_view text);

// SteamAppId read as a number, STEAM_DEFAULT_APP_ID when missing or not a number.
uint32_t steam_app_id(const Environment& env);

}  // namespace kilnmoth
