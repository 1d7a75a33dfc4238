// Which ports the router never picks on its own.
#pragma once

#include <array>
#include <string_view>

namespace kilnmoth {

// The system's pass-through port and ports named after this program (our own connections would
// otherwise feed the engine's MIDI straight back in).
inline constexpr std::array<std::string_view, 2> MIDI_PORT_FILTER_WORDS = {"midi through", "kilnmoth"};

// True when the name, compared in ASCII lower case, contains one of the filter words.
bool port_name_is_filtered(std::string_view name);

}  // namespace kilnmoth
