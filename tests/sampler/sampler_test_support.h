// Shared helpers for the sampler tests: WAV fixtures written with libsndfile,
// and signal measurements.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kilnmoth::testing {

// Writes interleaved integer samples (given at their own bit depth, e.g. -128..127 for 8-bit) in
// the libsndfile `format`; libsndfile wants them left-justified in 32 bits.
inline bool write_int_fixture(const std::filesystem::path& path, int format, int channels, int rate,
                              const std::vector<int32_t>& samples, int bits) {
    // Value-initialised, so the fields not set below are zero when libsndfile reads the struct.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<int> shifted(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // The cast to unsigned makes shifting negative values well defined. For 8 bits, -128
        // becomes 0x80000000 and 1 becomes 0x01000000. bits must be between 1 and 32, since a
        // shift by 32 is undefined.
        shifted[i] = static_cast<int>(static_cast<uint32_t>(samples[i]) << (32 - bits));
    }
    // The count is in single samples, not frames, so the vector's length should be a multiple of
    // the channel count.
    const bool ok = sf_write_int(f, shifted.data(), static_cast<sf_count_t>(shifted.size())) ==
                    static_cast<sf_count_t>(shifted.size());
    // sf_close() comes first in the condition so that the handle is closed even after a short
    // write.
    return sf_close(f) == 0 && ok;
}

// The samples are at a nominal full scale of 1. With another format argument, libsndfile converts
// them to that sample type while writing.
inline bool write_float_fixture(const std::filesystem::path& path, int channels, int rate,
                                const std::vector<float>& samples,
                                int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const bool ok = sf_write_float(f, samples.data(), static_cast<sf_count_t>(samples.size())) ==
                    static_cast<sf_count_t>(samples.size());
    return sf_close(f) == 0 && ok;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces existing content. Failures are not reported, so a test notices them only through what
// it reads afterwards.
inline void write_bytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The top byte is widened before the shift because a value of 0x80 or more would not fit in a
// signed int. The caller must make sure that at + 3 is inside the vector.
inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Overwrites in place, lowest byte first, so 0xFFFFFFF0 is stored as F0 FF FF FF. The vector is
// not grown.
inline void put_le32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}
inline void put_le16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The phase is computed from the index and not accumulated, so rounding errors do not build up
// over long tones. Sample 0 is zero.
inline std::vector<float> sine(double frequency, double rate, size_t frames, float amplitude = 0.5f) {
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        out[i] =
            amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
    }
    return out;
}

}  // namespace kilnmoth::testing
