// Settings of one track's insert rack derived from its twelve TrackFxSlot bytes.
#pragma once

#include <cstdint>

#include "project/project_records.h"

namespace kilnmoth {

inline constexpr float MIN_DSP_SAMPLE_RATE = 8000.0f;  // lower device rates are processed as 8000 Hz

inline constexpr float EQ_LOW_SHELF_HZ = 180.0f;
inline constexpr float EQ_HIGH_SHELF_HZ = 3600.0f;
inline constexpr float EQ_SHELF_Q = 0.707f;
inline constexpr float EQ_MID_Q = 1.15f;

struct TrackInsertSettings {
    bool eq_enabled = false;  // false when bytes 0..2 are all 128: the EQ is skipped entirely
    float low_gain = 0.0f;    // band gains -0.85..3 (cut to 15 %, boost to 4x)
    float mid_gain = 0.0f;
    float high_gain = 0.0f;
    float mid_frequency = 220.0f;  // 220..4840 Hz
    // Band-pass shares that bring each band to its full gain in phase (see derive_track_insert_settings).
    float low_band_mix = 0.0f;
    float mid_band_mix = 0.0f;
    float high_band_mix = 0.0f;
    float drive = 0.0f;  // 0..1
    bool crush_on = false;
    float crush_levels = 4096.0f;  // quantisation steps per unit, 4 .. just under 4096
    int hold_factor = 1;           // decimation: each frame held for this many frames, 1..32
    float mix = 0.0f;              // character stage wet share 0..1
    float threshold = 1.0f;        // compressor threshold 0.03..1
    float ratio = 1.0f;            // 1..12
    float exponent = 0.0f;         // 1 - 1/ratio
    float makeup = 1.0f;
    float release_factor = 0.0f;  // per-sample envelope decay
    bool gate_on = false;
    float gate_floor = 0.0f;  // 0..0.18
};

float eq_band_gain(uint8_t b);  // 0 at 128, -0.85 at 0, 3 at 255
TrackInsertSettings derive_track_insert_settings(const TrackFxParams& params, float sample_rate);

}  // namespace kilnmoth
