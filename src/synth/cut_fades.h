// Lengths of the short fades that replace hard cuts: a sound that is cut off (a restart, a choke, a
// steal, a one-shot edge inside the material) fades out over about 2 ms, and a sample started inside
// its material fades in over about 1 ms, so that no step appears in the waveform. Short enough to keep
// the attack of the next sound.
#pragma once

#include <algorithm>
#include <cmath>

namespace kilnmoth {

inline constexpr float CUT_FADE_OUT_SECONDS = 0.002f;
inline constexpr float CUT_FADE_IN_SECONDS = 0.001f;

// The fade's length in frames at a sample rate (96 and 48 at 48 kHz); at least one frame.
inline int fade_frames(float seconds, float sample_rate) {
    return std::max(1, static_cast<int>(std::lround(seconds * sample_rate)));
}

}  // namespace kilnmoth
