// The file format an export writes: an encoding and a sample rate, one byte each in the project so
// they travel with the song. Bytes out of range read as the default (16-bit WAV at 48 kHz).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kilnmoth {

enum class ExportEncoding : uint8_t { Wav16 = 0, Wav24, Wav32Float, Flac16, Flac24 };

struct ExportEncodingInfo {
    ExportEncoding encoding;
    std::string_view label;      // on the Project screen
    std::string_view extension;  // of every audio file the export writes, with its dot
    int bits;                    // integer bits per sample; 32 for float
    bool is_float;
    bool is_flac;
};

// In the order the Project screen steps through them; the byte is the index.
inline constexpr std::array<ExportEncodingInfo, 5> EXPORT_ENCODINGS{{
    {ExportEncoding::Wav16, "WAV 16-BIT", ".wav", 16, false, false},
    {ExportEncoding::Wav24, "WAV 24-BIT", ".wav", 24, false, false},
    {ExportEncoding::Wav32Float, "WAV 32-BIT FLOAT", ".wav", 32, true, false},
    {ExportEncoding::Flac16, "FLAC 16-BIT", ".flac", 16, false, true},
    {ExportEncoding::Flac24, "FLAC 24-BIT", ".flac", 24, false, true},
}};

// The rates an export can be written at; the byte is the index. 48 kHz is the engine's own rate.
inline constexpr std::array<uint32_t, 2> EXPORT_RATES = {48000, 44100};

struct ExportSettings {
    uint8_t encoding = 0;  // index into EXPORT_ENCODINGS
    uint8_t rate = 0;      // index into EXPORT_RATES
    bool operator==(const ExportSettings&) const = default;
};

inline const ExportEncodingInfo& export_encoding_info(const ExportSettings& s) {
    return EXPORT_ENCODINGS[s.encoding < EXPORT_ENCODINGS.size() ? s.encoding : 0];
}

inline uint32_t export_rate_hz(const ExportSettings& s) {
    return EXPORT_RATES[s.rate < EXPORT_RATES.size() ? s.rate : 0];
}

// The default format: every byte exactly as the exports before these settings wrote them.
inline bool is_plain_export_format(const ExportSettings& s) {
    return export_encoding_info(s).encoding == ExportEncoding::Wav16 && export_rate_hz(s) == EXPORT_RATES[0];
}

}  // namespace kilnmoth
