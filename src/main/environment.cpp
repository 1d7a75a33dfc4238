/*
 * Checks that text is well-formed UTF-8 and reads environment variables through that check. A
 * variable with malformed bytes is reported just like an unset one, so callers can't tell the two
 * apart.
 */
#include "main/environment.h"

#include <cstdint>

namespace kilnmoth {

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        int continuation = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            code = lead & 0x07u;
        } else {
            return false;  // stray continuation byte, overlong two-byte lead or beyond U+10FFFF
        }
        // i is below the size, so the subtraction can't wrap. A three-byte lead with two bytes
        // left gives 2 <= 2 and is refused before the loop could read past the end.
        if (bytes.size() - i <= static_cast<std::size_t>(continuation)) return false;
        for (int k = 1; k <= continuation; ++k) {
            const auto b = static_cast<uint8_t>(bytes[i + k]);
            if ((b & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (b & 0x3Fu);
        }
        // Overlong three- and four-byte forms, UTF-16 surrogates and values past U+10FFFF.
        if (continuation == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return false;
        // The lead test lets F4 through, but F4 90 80 80 decodes to 0x110000, so the upper bound
        // is still needed.
        if (continuation == 3 && (code < 0x10000 || code > 0x10FFFF)) return false;
        i += continuation + 1;
    }
    return true;
}

std::optional<std::string> unicode_var(const Environment& env, std::string_view name) {
    std::optional<std::string> value = env.var(name);
    if (value && !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

}  // namespace kilnmoth
