/*
 * Tests three independent traits, FEX, Proton and SteamOS, through Environment and turns their
 * combination into one label by a table look-up. detect_hardware runs the whole chain and copies
 * the label into a report. The detectors keep no state, so each call looks at the environment
 * afresh.
 */
#include "steam/platform_detection.h"

#include <array>

namespace kilnmoth {

namespace {

constexpr std::string_view FEX_VAR_PREFIX = "FEX_";
constexpr const char* FEX_BINFMT_ENTRY = "/proc/sys/fs/binfmt_misc/FEX-x86_64";
constexpr std::array<std::string_view, 3> PROTON_VARS = {"STEAM_COMPAT_DATA_PATH", "PROTON_VERSION",
                                                         "WINEPREFIX"};
constexpr const char* OS_RELEASE_PATH = "/etc/os-release";
constexpr std::size_t OS_RELEASE_MAX_BYTES = 64 * 1024;  // a few hundred bytes in practice

enum class Trait { Yes, No, Any };

// Any accepts both values; otherwise the flag must equal (wanted == Yes), so No matches only
// false.
constexpr bool matches(Trait wanted, bool actual) {
    return wanted == Trait::Any || (wanted == Trait::Yes) == actual;
}

struct HardwareLabelRow {
    Trait fex, proton, steamos;
    std::string_view label;
};

// The first matching row names the platform.
constexpr std::array<HardwareLabelRow, 6> HARDWARE_LABEL_TABLE = {{
    {Trait::Yes, Trait::Yes, Trait::Any, "BRAMBLEOS (ARM64 FEX-EMU + PROTON VULKAN)"},
    {Trait::Yes, Trait::No, Trait::Any, "BRAMBLEOS (ARM64 FEX-EMU NATIVE VULKAN)"},
    {Trait::No, Trait::Yes, Trait::Yes, "STEAM DECK (STEAMOS + PROTON VULKAN)"},
    {Trait::No, Trait::No, Trait::Yes, "STEAM DECK (STEAMOS NATIVE VULKAN)"},
    {Trait::No, Trait::Yes, Trait::No, "PROTON / WINE (VULKAN + WASAPI SHARED)"},
    {Trait::No, Trait::No, Trait::No, "WINDOWS x86_64 NATIVE (VULKAN + WASAPI)"},
}};

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool detect_fex(const Environment& env) {
    for (const std::string& name : env.var_names()) {
        if (name.starts_with(FEX_VAR_PREFIX)) return true;
    }
    return env.path_exists(FEX_BINFMT_ENTRY);
}

bool detect_proton(const Environment& env) {
    for (std::string_view name : PROTON_VARS) {
        // One variable that yields a value is enough; the value itself is not looked at.
        if (unicode_var(env, name)) return true;
    }
    return false;
}

bool detect_steamos(const Environment& env) {
    if (unicode_var(env, "SteamDeck") == "1") return true;
    std::optional<std::string> text = env.read_small_file(OS_RELEASE_PATH, OS_RELEASE_MAX_BYTES);
    // A file that cannot be read or is not valid UTF-8 counts as not SteamOS.
    if (!text || !is_valid_utf8(*text)) return false;
    // Lower-casing makes the search below ignore case, and it accepts the word anywhere in the
    // file.
    for (char& c : *text) c = ascii_lower(c);
    return text->find("steamos") != std::string::npos;
}

PlatformTraits detect_platform_traits(const Environment& env) {
    return {detect_fex(env), detect_proton(env), detect_steamos(env)};
}

// With fex false, proton true and steamos true, both FEX rows fail and the third row gives the
// Steam Deck Proton label. With fex true, steamos makes no difference. The returned view points at
// a string literal, so it stays valid for the whole run.
std::string_view hardware_label_for(const PlatformTraits& traits) {
    for (const HardwareLabelRow& row : HARDWARE_LABEL_TABLE) {
        if (matches(row.fex, traits.fex) && matches(row.proton, traits.proton) &&
            matches(row.steamos, traits.steamos)) {
            return row.label;
        }
    }
    return HARDWARE_LABEL_TABLE.back().label;  // not reached: the rows cover all eight combinations
}

HardwareVerificationReport detect_hardware(const Environment& env) {
    return {std::string(hardware_label_for(detect_platform_traits(env)))};
}

}  // namespace kilnmoth
