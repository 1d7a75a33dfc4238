// Messages from the engine back to the UI thread, and the upload chunks of sample slots.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "dsp/stereo_frame.h"
#include "project/project_records.h"

namespace kilnmoth {

inline constexpr int SCOPE_FRAMES = 512;
inline constexpr int UPLOAD_CHUNK_SAMPLES = 64;

struct TrackPlayState {
    bool playing = false;
    OptByte chain;   // the chain at the current song row
    OptByte phrase;  // the phrase being played
    uint8_t song_row = 0;
    uint8_t chain_row = 0;
    uint8_t step = 0;
    bool operator==(const TrackPlayState&) const = default;
};

// About 90 messages a second.
struct AudioTelemetry {
    std::array<TrackPlayState, NUM_TRACKS> track_states{};
    uint64_t tick_count = 0;
    uint64_t step_count = 0;
    std::array<float, NUM_TRACKS> track_peaks{};    // post-fader, 0..1, decaying
    std::array<float, 4> bus_peaks{};               // chorus, delay, reverb sends, master output
    std::array<StereoFrame, SCOPE_FRAMES> scope{};  // the last 512 master frames, oldest first
    uint16_t drum_hits = 0;                         // bit n: pad n struck since the previous message
    bool playing = false;
    uint32_t nonfinite_resets = 0;  // voices, racks and send effects reset after NaN or infinity, ever
    bool following_clock = false;   // the MIDI input's clock drives the song
    float followed_bpm = 0.0f;      // its estimated tempo; 0 while unknown
    bool clock_running = false;     // following, and the sender has started or continued its clock
};

struct SampleUploadChunk {
    std::array<float, UPLOAD_CHUNK_SAMPLES> samples{};  // entries past count are zero
    uint32_t offset = 0;                                // position of samples[0] within the slot
    uint32_t total_len = 0;                             // length of the whole slot
    uint8_t slot = 0;
    uint8_t count = 0;  // 1..64
};

static_assert(std::is_trivially_copyable_v<AudioTelemetry>);
static_assert(std::is_trivially_copyable_v<SampleUploadChunk>);

}  // namespace kilnmoth
