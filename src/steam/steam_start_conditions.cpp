/*
 * Decides whether there is a reason to start Steam, and under which app id, from environment
 * variables and the pid files below HOME. The variables are asked first and the first match wins,
 * so the files are read only when no variable settles it. One strict number parser serves both
 * uses, but only pid text is trimmed before it.
 */
#include "steam/steam_start_conditions.h"

#include <array>
#include <string>

namespace kilnmoth {

namespace {

constexpr std::array<std::string_view, 2> STEAM_PID_FILES = {".steam/steam.pid",
                                                             ".local/share/Steam/steam.pid"};
constexpr std::size_t PID_FILE_MAX_BYTES = 4096;

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_white_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_white_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string joined(std::string_view folder, std::string_view relative) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path += relative;
    return path;
}

bool steam_process_alive(const Environment& env) {
    const std::optional<std::string> home = unicode_var(env, "HOME");
    if (!home) return false;
    for (std::string_view relative : STEAM_PID_FILES) {
        const std::optional<std::string> text =
            env.read_small_file(joined(*home, relative), PID_FILE_MAX_BYTES);
        if (!text || !is_valid_utf8(*text)) continue;
        const std::optional<uint32_t> pid = parse_u32_decimal(trimmed(*text));
        // A pid left behind by an ended process has no /proc entry and does not count. Printing
        // the parsed number gives the plain form that /proc uses, so "0042" looks up /proc/42.
        if (pid && env.path_exists("/proc/" + std::to_string(*pid))) return true;
    }
    return false;
}

}  // namespace

std::optional<uint32_t> parse_u32_decimal(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit, so value is at most 4294967295 before the next step and value
        // * 10 + 9 fits in 64 bits; 4294967296 is refused.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

SteamStartReason steam_start_reason(const Environment& env) {
    if (unicode_var(env, "KILNMOTH_FORCE_STEAM_INIT") == "1") return SteamStartReason::ForcedByVariable;
    // Being set is enough here, number or not; steam_app_id falls back to the default if the text
    // does not parse.
    if (unicode_var(env, "SteamAppId")) return SteamStartReason::AppIdSet;
    if (unicode_var(env, "SteamGameId")) return SteamStartReason::GameIdSet;
    if (steam_process_alive(env)) return SteamStartReason::SteamProcessAlive;
    return SteamStartReason::None;
}

uint32_t steam_app_id(const Environment& env) {
    const std::optional<std::string> text = unicode_var(env, "SteamAppId");
    if (!text) return STEAM_DEFAULT_APP_ID;
    return parse_u32_decimal(*text).value_or(STEAM_DEFAULT_APP_ID);
}

}  // namespace kilnmoth
