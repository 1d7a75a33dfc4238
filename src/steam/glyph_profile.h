// Controller glyph profiles: which button names the Mapping screen shows. The index is the row of
// the controller profile table drawn by the Mapping screen.
#pragma once

#include <cstdint>
#include <string_view>

namespace kilnmoth {

inline constexpr uint8_t NUM_GLYPH_PROFILES = 6;
inline constexpr uint8_t GLYPH_PROFILE_STEAM_DECK = 0;   // "STEAM DECK (STEAMOS + PROTON)"
inline constexpr uint8_t GLYPH_PROFILE_BRAMBLEOS = 1;    // "BRAMBLEOS (ARM64 FEX-EMU + PROTON)"
inline constexpr uint8_t GLYPH_PROFILE_XBOX = 2;         // "XBOX / XINPUT CONTROLLER"
inline constexpr uint8_t GLYPH_PROFILE_PLAYSTATION = 3;  // "DUALSENSE / PLAYSTATION"
inline constexpr uint8_t GLYPH_PROFILE_SWITCH = 4;       // "SWITCH PRO / HANDHELD"
inline constexpr uint8_t GLYPH_PROFILE_DESKTOP = 5;      // desktop keyboard

// Profile for a Steamworks ESteamInputType value. Unknown, Steam Controller, Steam Deck, mobile
// and every value the library may add later fall back to the Steam Deck glyphs.
uint8_t glyph_profile_for_input_type(int input_type);

// Profile implied by the detected platform label before any controller is seen.
uint8_t initial_glyph_profile(std::string_view hardware_label);

// Next profile in cycling order: forward wraps 5 -> 0, backward wraps 0 -> 5.
constexpr uint8_t cycled_glyph_profile(uint8_t profile, bool forward) {
    return static_cast<uint8_t>((profile + (forward ? 1 : NUM_GLYPH_PROFILES - 1)) % NUM_GLYPH_PROFILES);
}

}  // namespace kilnmoth
