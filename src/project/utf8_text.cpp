/*
 * Decodes and checks UTF-8 one sequence at a time. The forward decoder alone holds the rules for
 * valid bytes; the backward decoder, the validator and the replacer call it and rely on the length
 * it returns, so they agree on what is valid.
 */
#include "project/utf8_text.h"

namespace kilnmoth {

std::optional<Utf8CodePoint> decode_utf8(std::string_view bytes, std::size_t at) {
    if (at >= bytes.size()) return std::nullopt;
    const auto byte_at = [&](std::size_t k) { return static_cast<uint8_t>(bytes[k]); };
    const uint8_t lead = byte_at(at);
    if (lead < 0x80) return Utf8CodePoint{lead, 1};
    std::size_t length = 0;
    uint32_t value = 0;
    uint8_t lo = 0x80;  // allowed range of the second byte; narrower after some leads
    uint8_t hi = 0xBF;
    // C0 and C1 could only start overlong forms, so they fall through to nullopt, as do stray
    // continuation bytes and F5 upwards.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;  // overlong
        if (lead == 0xED) hi = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;  // overlong
        if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return std::nullopt;
    }
    // Cannot wrap, since at is below size here; it also keeps the reads below in bounds.
    if (bytes.size() - at < length) return std::nullopt;
    if (byte_at(at + 1) < lo || byte_at(at + 1) > hi) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const uint8_t next = byte_at(at + k);
        if (next < 0x80 || next > 0xBF) return std::nullopt;  // continuation bytes are 10xxxxxx
        // E2 82 AC: 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    return Utf8CodePoint{value, length};
}

std::optional<Utf8CodePoint> decode_last_utf8(std::string_view text) {
    // Back over up to three continuation bytes to the lead byte of the last sequence.
    std::size_t start = text.size();
    // The fourth step is for the lead byte itself. Empty text leaves start at 0, which decode_utf8
    // refuses.
    for (int k = 0; k < 4 && start > 0; ++k) {
        --start;
        if ((static_cast<uint8_t>(text[start]) & 0xC0) != 0x80) break;
    }
    const std::optional<Utf8CodePoint> last = decode_utf8(text, start);
    // The length must reach the end exactly: in "a" followed by 0x80, the sequence found is "a",
    // one byte short.
    if (!last || start + last->length != text.size()) return std::nullopt;
    return last;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::optional<Utf8CodePoint> c = decode_utf8(bytes, i);
        if (!c) return false;
        i += c->length;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::optional<Utf8CodePoint> c = decode_utf8(bytes, i);
        if (!c) {
            out += REPLACEMENT;
            // Moves on a single byte, so a valid sequence right after a bad byte survives; a
            // cut-off E2 82 at the end becomes two replacements.
            ++i;
        } else {
            out.append(bytes.substr(i, c->length));
            i += c->length;
        }
    }
    return out;
}

}  // namespace kilnmoth
