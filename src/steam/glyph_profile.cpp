#include "steam/glyph_profile.h"

#include <array>

namespace kilnmoth {

namespace {

// Indexed by ESteamInputType 0..14.
constexpr std::array<uint8_t, 15> PROFILE_BY_INPUT_TYPE = {
    GLYPH_PROFILE_STEAM_DECK,   // 0 unknown
    GLYPH_PROFILE_STEAM_DECK,   // 1 Steam Controller
    GLYPH_PROFILE_XBOX,         // 2 XBox 360
    GLYPH_PROFILE_XBOX,         // 3 XBox One
    GLYPH_PROFILE_XBOX,         // 4 generic gamepad
    GLYPH_PROFILE_PLAYSTATION,  // 5 PS4
    GLYPH_PROFILE_STEAM_DECK,   // 6 Apple MFi
    GLYPH_PROFILE_STEAM_DECK,   // 7 Android
    GLYPH_PROFILE_SWITCH,       // 8 Switch Joy-Con pair
    GLYPH_PROFILE_SWITCH,       // 9 single Joy-Con
    GLYPH_PROFILE_SWITCH,       // 10 Switch Pro controller
    GLYPH_PROFILE_STEAM_DECK,   // 11 mobile touch
    GLYPH_PROFILE_PLAYSTATION,  // 12 PS3
    GLYPH_PROFILE_PLAYSTATION,  // 13 PS5
    GLYPH_PROFILE_STEAM_DECK,   // 14 Steam Deck controller
};

}  // namespace

uint8_t glyph_profile_for_input_type(int input_type) {
    if (input_type < 0 || input_type >= static_cast<int>(PROFILE_BY_INPUT_TYPE.size())) {
        return GLYPH_PROFILE_STEAM_DECK;
    }
    return PROFILE_BY_INPUT_TYPE[static_cast<std::size_t>(input_type)];
}

uint8_t initial_glyph_profile(std::string_view hardware_label) {
    if (hardware_label.find("FEX-EMU") != std::string_view::npos) return GLYPH_PROFILE_BRAMBLEOS;
    if (hardware_label.find("STEAMOS") != std::string_view::npos ||
        hardware_label.find("STEAM DECK") != std::string_view::npos) {
        return GLYPH_PROFILE_STEAM_DECK;
    }
    return GLYPH_PROFILE_DESKTOP;
}

}  // namespace kilnmoth
