/*
 * Reads little-endian values from the front of a byte span. The fixed-size and byte-string reads
 * pass through need(), which checks the length before pos_ moves, so a read that runs short leaves
 * both the position and `out` unchanged.
 */
#include "persistence/byte_cursor.h"

#include <bit>

namespace kilnmoth {

// Keeps the first message, the one nearest the cause. `why` must not be empty, since failed() only
// tests whether there is text.
bool ByteCursor::fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
}

bool ByteCursor::need(size_t n, const char* what) {
    if (failed()) return false;
    if (remaining() >= n) return true;
    return fail("data ends inside " + std::string(what) + " at byte " + std::to_string(pos_) + " (needs " +
                std::to_string(n) + ", " + std::to_string(remaining()) + " left)");
}

bool ByteCursor::read_u8(uint8_t& out) {
    if (!need(1, "a byte")) return false;
    out = bytes_[pos_++];
    return true;
}

bool ByteCursor::read_u64_le(uint64_t& out) {
    if (!need(8, "a 64-bit count")) return false;
    uint64_t v = 0;
    // Goes from the last byte down, so the first ends up lowest: 02 01 and six zeros give 0x0102,
    // or 258.
    for (int i = 7; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<size_t>(i)];
    pos_ += 8;
    out = v;
    return true;
}

bool ByteCursor::read_f32_le(float& out) {
    if (!need(4, "a 32-bit float")) return false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<size_t>(i)];
    pos_ += 4;
    out = std::bit_cast<float>(v);
    return true;
}

bool ByteCursor::read_bytes(size_t n, std::span<const uint8_t>& out) {
    if (!need(n, "a byte string")) return false;
    // A view into the cursor's data, not a copy; it is valid only as long as that data.
    out = bytes_.subspan(pos_, n);
    pos_ += n;
    return true;
}

bool ByteCursor::read_count(size_t min_element_size, size_t& out) {
    const size_t at = pos_;
    uint64_t count = 0;
    if (!read_u64_le(count)) return false;
    // Division instead of multiplication: count * size could overflow.
    const uint64_t fits = min_element_size == 0 ? remaining() : remaining() / min_element_size;
    // With 10 bytes left and elements of at least 4, 2 fit and a count of 3 is refused.
    if (count > fits) {
        return fail("count " + std::to_string(count) + " at byte " + std::to_string(at) + " exceeds the " +
                    std::to_string(remaining()) + " bytes left");
    }
    out = static_cast<size_t>(count);
    return true;
}

}  // namespace kilnmoth
