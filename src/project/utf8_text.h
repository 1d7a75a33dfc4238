// UTF-8 for text that crosses the disk: names in the song file, folder names, paths. The one
// decoder of the program: strict UTF-8, no overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kilnmoth {

// One code point and the number of bytes that spell it (1..4).
struct Utf8CodePoint {
    uint32_t value = 0;
    std::size_t length = 0;
};

// The code point spelled from bytes[at] on; nullopt where no valid sequence starts there (at the
// end of the bytes included).
std::optional<Utf8CodePoint> decode_utf8(std::string_view bytes, std::size_t at = 0);

// The code point the text ends in; nullopt when it does not end in a valid sequence.
std::optional<Utf8CodePoint> decode_last_utf8(std::string_view text);

bool is_valid_utf8(std::string_view bytes);

// The text with every invalid sequence replaced by U+FFFD; valid text comes back unchanged.
std::string lossy_utf8(std::string_view bytes);

}  // namespace kilnmoth
