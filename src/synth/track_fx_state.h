// Per-track state of the effect commands, copied whole into the track's voice whenever it changes.
#pragma once

#include <cstdint>

namespace kilnmoth {

struct FloatOverride {
    bool active = false;
    float value = 0.0f;
    bool operator==(const FloatOverride&) const = default;
};

struct TrackFxState {
    FloatOverride volume;     // 0..1, VOL and table velocity
    FloatOverride cutoff;     // 0..1, CUT
    FloatOverride resonance;  // 0..0.95, RES
    FloatOverride pan;        // 0..1, PAN
    FloatOverride send_chorus;
    FloatOverride send_delay;
    FloatOverride send_reverb;
    float arp_position = 0.0f;
    float arp_interval_1 = 0.0f;
    float arp_interval_2 = 0.0f;
    float pitch_offset = 0.0f;     // semitones, -128..127, PIT
    float table_transpose = 0.0f;  // semitones, -128..127
    float retrigger_level = 1.0f;  // RET
    uint8_t arp_on = 0;
    uint8_t arp_step = 0;        // 0..2
    uint8_t retrigger_rate = 0;  // 0 = off
    uint8_t kill_tick = 0;       // 0 = off
    bool operator==(const TrackFxState&) const = default;
};

}  // namespace kilnmoth
