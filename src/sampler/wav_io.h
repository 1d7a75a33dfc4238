// WAV files in and out of the sampler's internal form (mono, 48 kHz, 32-bit float, at most
// MAX_SAMPLE_FRAMES). Reading accepts any channel count and rate; writing is 16-bit PCM at 48 kHz.
// All of these run on the calling thread (UI or take-finishing thread), never on the audio thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "dsp/float4.h"

namespace kilnmoth {

using WavLoadResult = std::variant<std::vector<float>, std::string>;  // samples, or an error text
using WavWriteError = std::optional<std::string>;                     // nullopt on success

// Any integer PCM of 8..32 bits or 32-bit float WAV; mixed to mono, resampled to 48 kHz, cut at
// 192000 frames. Errors: "WAV OPEN ERR: ...". Reads at most the frames the cut can keep.
WavLoadResult load_wav_resampled_48k(const std::filesystem::path& path);

// Mono 16-bit 48 kHz; creates missing parent folders. Errors: "DIR ERR: ", "WAV CREATE ERR: ",
// "WAV WRITE ERR: ", "WAV FINALIZE ERR: " followed by the description.
WavWriteError save_wav_48k(const std::filesystem::path& path, std::span<const float> samples);

// Stereo 16-bit 48 kHz from interleaved left/right samples; the caller creates the folder.
WavWriteError write_stereo_wav_48k(const std::filesystem::path& path, std::span<const float> interleaved);

// The write rule for one sample: clamp to -1..1, scale by 32767, truncate toward zero.
// 1.0 -> 32767, -1.0 -> -32767 (never -32768), 0.99999 -> 32766. Inline: an export converts
// seventeen files' worth of samples, and a call per sample cost it 4% of its time.
inline int16_t wav_sample_to_i16(float x) {
    // NaN compares false everywhere: treat it as silence rather than an undefined conversion.
    if (std::isnan(x)) return 0;
    return static_cast<int16_t>(std::clamp(x, -1.0f, 1.0f) * 32767.0f);  // truncation toward zero
}

// The same rule over a run of samples, four at a time in the lanes of a vector: the seventeen files of
// an export pass every sample through here.
inline void wav_samples_to_i16(std::span<const float> in, int16_t* out) {
    using Short4 = int16_t __attribute__((vector_size(8)));
    std::size_t k = 0;
    for (; k + 4 <= in.size(); k += 4) {
        Float4 x;
        std::memcpy(&x, &in[k], sizeof x);
        x = select(x == x, x, splat(0.0f));  // NaN: silence
        const Int4 scaled = __builtin_convertvector(clamp_lanes(x, -1.0f, 1.0f) * 32767.0f, Int4);
        const Short4 narrowed = __builtin_convertvector(scaled, Short4);
        std::memcpy(out + k, &narrowed, sizeof narrowed);
    }
    for (; k < in.size(); ++k) out[k] = wav_sample_to_i16(in[k]);
}

}  // namespace kilnmoth
