// A read cursor over a byte span. Every read checks what remains, so bad data ends in an
// error value and never reads past the end or reserves memory the data cannot back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kilnmoth {

class ByteCursor {
  public:
    explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Each read returns false on failure and records the first error; after one failure
    // every further read fails too.
    bool read_u8(uint8_t& out);
    bool read_u64_le(uint64_t& out);
    bool read_f32_le(float& out);
    bool read_bytes(size_t n, std::span<const uint8_t>& out);

    // A 64-bit element count, accepted only when that many elements of at least
    // min_element_size bytes each still fit in the remaining data.
    bool read_count(size_t min_element_size, size_t& out);

    bool fail(std::string why);  // always returns false

    size_t offset() const { return pos_; }
    size_t remaining() const { return bytes_.size() - pos_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    bool need(size_t n, const char* what);

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace kilnmoth
