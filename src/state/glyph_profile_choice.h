// Controller glyph profiles: which button names the Mapping screen shows. The index is the row of
// the controller profile table drawn by the Mapping screen. The model keeps the profile in use as a
// value; Steam Input sets it from the platform and the controller until the user picks one by hand.
#pragma once

#include <cstdint>

namespace kilnmoth {

inline constexpr uint8_t NUM_GLYPH_PROFILES = 6;
inline constexpr uint8_t GLYPH_PROFILE_STEAM_DECK = 0;   // "STEAM DECK (STEAMOS + PROTON)"
inline constexpr uint8_t GLYPH_PROFILE_BRAMBLEOS = 1;    // "BRAMBLEOS (ARM64 FEX-EMU + PROTON)"
inline constexpr uint8_t GLYPH_PROFILE_XBOX = 2;         // "XBOX / XINPUT CONTROLLER"
inline constexpr uint8_t GLYPH_PROFILE_PLAYSTATION = 3;  // "DUALSENSE / PLAYSTATION"
inline constexpr uint8_t GLYPH_PROFILE_SWITCH = 4;       // "SWITCH PRO / HANDHELD"
inline constexpr uint8_t GLYPH_PROFILE_DESKTOP = 5;      // desktop keyboard

// Next profile in cycling order: forward wraps 5 -> 0, backward wraps 0 -> 5.
constexpr uint8_t cycled_glyph_profile(uint8_t profile, bool forward) {
    return static_cast<uint8_t>((profile + (forward ? 1 : NUM_GLYPH_PROFILES - 1)) % NUM_GLYPH_PROFILES);
}

struct GlyphProfileChoice {
    uint8_t profile = GLYPH_PROFILE_DESKTOP;  // 0..5, row of the profile table
    bool manual = false;                      // chosen by hand: the controller no longer changes it

    // Mapping screen Left/Right, value edits there, and the G key; the choice then sticks.
    void cycle(bool forward) {
        manual = true;
        profile = cycled_glyph_profile(profile, forward);
    }
    bool operator==(const GlyphProfileChoice&) const = default;
};

}  // namespace kilnmoth
