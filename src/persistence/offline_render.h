// The export's private engine: its own four queues, its own sample pool and its own AudioEngineCore
// at 48 kHz, fed the model's samples and a full sync of a working copy of the project, then played
// from song row 0 and recorded frame by frame. The live engine and its rings are never touched.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "project/project_records.h"

namespace kilnmoth {

class TrackerModel;

inline constexpr uint32_t EXPORT_SAMPLE_RATE = 48000;
inline constexpr uint64_t EXPORT_QUEUE_DRAIN_FRAMES = 512;  // telemetry and MIDI out emptied this often
// The engine takes up to 64 upload chunks per frame: with fewer free places than that, a frame is
// rendered before the next push so nothing is dropped.
inline constexpr std::size_t EXPORT_FEED_HEADROOM = 64;

struct OfflineMix {
    std::vector<float> master;                         // interleaved left/right, each within -1..1
    std::array<std::vector<float>, NUM_TRACKS> stems;  // the same for each track's post-fader output
};

// UI thread. Renders `frames` frames of the model's project from song row 0. The frames spent
// taking in samples and commands are not recorded; every sample chunk is in the engine's pool before
// playback starts. Error text when the 17 buffers cannot be allocated.
std::variant<OfflineMix, std::string> render_offline_mix(const TrackerModel& model, uint64_t frames);

}  // namespace kilnmoth
