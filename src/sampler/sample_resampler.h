// Sample-rate conversion of mono frames to 48 kHz by Catmull-Rom interpolation, with the cut at
// MAX_SAMPLE_FRAMES. Used by the WAV reader; runs on the calling thread, allocates the output once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kilnmoth {

// Rate 48000 or 0: the first frames unchanged. Otherwise ceil(n / (rate / 48000)) frames, at most
// 192000, each value clamped to -1.2..1.2 so interpolated overshoot survives.
std::vector<float> resample_to_48k(std::span<const float> mono, uint32_t source_rate);

// How many source frames resample_to_48k can look at for the given rate; reading more changes
// nothing, so a reader may stop there (bounds memory for huge or lying files).
size_t source_frames_needed_for_48k(uint32_t source_rate);

}  // namespace kilnmoth
