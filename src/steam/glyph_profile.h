// The controller glyph profile Steam Input implies: from the platform before any controller is
// seen, then from the first controller's type.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/glyph_profile_choice.h"

namespace kilnmoth {

// Profile for a Steamworks ESteamInputType value. Unknown, Steam Controller, Steam Deck, mobile
// and every value the library may add later fall back to the Steam Deck glyphs.
uint8_t glyph_profile_for_input_type(int input_type);

// Profile implied by the detected platform label before any controller is seen.
uint8_t initial_glyph_profile(std::string_view hardware_label);

}  // namespace kilnmoth
