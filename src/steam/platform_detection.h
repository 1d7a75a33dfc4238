// Classifies the platform the program runs on: an ARM64 handheld running x86 code through FEX-EMU,
// SteamOS (Steam Deck), Proton or Wine, or plain Windows. Every look-up goes through Environment.
#pragma once

#include <string>
#include <string_view>

#include "platform/environment.h"

namespace kilnmoth {

struct PlatformTraits {
    bool fex = false;
    bool proton = false;
    bool steamos = false;
};

struct HardwareVerificationReport {
    std::string hardware_label;  // names the detected platform; fixed once detected
};

bool detect_fex(const Environment& env);      // a "FEX_*" variable, or FEX's binfmt_misc entry
bool detect_proton(const Environment& env);   // Proton or Wine variables
bool detect_steamos(const Environment& env);  // SteamDeck=1, or "steamos" in /etc/os-release
PlatformTraits detect_platform_traits(const Environment& env);

std::string_view hardware_label_for(const PlatformTraits& traits);
HardwareVerificationReport detect_hardware(const Environment& env);

}  // namespace kilnmoth
