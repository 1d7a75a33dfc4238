/*
 * Matches port names against the filter words by substring.
 */
#include "midi/midi_port_filter.h"

#include <string>

namespace kilnmoth {

bool port_name_is_filtered(std::string_view name) {
    std::string lower(name);
    // The filter words are already lower case, so only the name needs folding.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');  // ASCII only, never the locale
    }
    for (std::string_view word : MIDI_PORT_FILTER_WORDS) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

}  // namespace kilnmoth
