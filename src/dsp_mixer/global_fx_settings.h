// Settings of the send effects and master bus derived from the project's twelve global effect bytes.
#pragma once

#include <cstdint>

#include "project/project_records.h"

namespace kilnmoth {

inline constexpr int DELAY_LINE_SAMPLES = 96000;
inline constexpr int MIN_DELAY_SAMPLES = 256;
inline constexpr int MAX_DELAY_SAMPLES = 95996;
inline constexpr float MIN_BPM = 30.0f;
inline constexpr float MAX_BPM = 300.0f;
inline constexpr float INITIAL_BPM = 120.0f;

struct GlobalFxSettings {
    float chorus_rate_hz = 0.1f;  // 0.1..4.3
    float chorus_depth = 12.0f;   // samples, 12..332
    float chorus_return = 0.0f;   // 0..0.85
    float delay_beats = 0.25f;
    float delay_feedback = 0.0f;  // 0..0.88
    float delay_return = 0.0f;    // 0..0.85
    float comb_feedback = 0.55f;  // 0.55..0.94
    float damping = 0.05f;        // 0.05..0.85
    float reverb_return = 0.0f;   // 0..0.85
    float master_volume = 1.0f;   // 0..1.5, byte 224 = unity
    float limiter_threshold = 0.95f;
    float ceiling = 0.99f;
};

float delay_beats_for_byte(uint8_t b);  // synced divisions below 192, free time from 192
GlobalFxSettings derive_global_fx_settings(const GlobalFxParams& params);
// Nearest integer to sample_rate * 60 / max(bpm, 30) * beats, clamped to 256..95996.
int synced_delay_length(float sample_rate, float bpm, float beats);

}  // namespace kilnmoth
