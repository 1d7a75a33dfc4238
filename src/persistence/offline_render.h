// The export's private engine: its own four queues, its own sample pool and its own AudioEngineCore
// at 48 kHz, fed a snapshot's samples and a full sync of its project, then played from song row 0
// and rendered block by block. The live engine and its rings are never touched.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/engine_queues.h"
#include "project/project_records.h"
#include "sampler/sample_slot_data.h"

namespace kilnmoth {

class AudioEngineCore;
class TrackRenderHelper;
struct EngineFrame;

inline constexpr uint32_t EXPORT_SAMPLE_RATE = 48000;
inline constexpr uint32_t EXPORT_BLOCK_FRAMES = 4096;  // rendered, then written, at a time
// The engine takes up to 64 upload chunks per frame: with fewer free places than that, a frame is
// rendered before the next push so nothing is dropped.
inline constexpr std::size_t EXPORT_FEED_HEADROOM = 64;
inline constexpr const char* EXPORT_CANCELLED_TEXT = "CANCELLED";  // the error of a cancelled export

// What an export reads, copied from the model so the export can run on a thread of its own.
struct ExportSnapshot {
    ProjectData project;
    std::array<SampleSlotData, NUM_SAMPLE_SLOTS> samples;
};

// One block of output: interleaved left/right samples, each within -1..1, for the master and for each
// track's post-fader stem. Allocated once per export; only the first `frames` frames are valid.
struct ExportBlock {
    ExportBlock();
    uint32_t frames = 0;
    std::vector<float> master;
    std::array<std::vector<float>, NUM_TRACKS> stems;
};

class ExportEngine {
  public:
    // Uploads every used sample slot and sends the whole project; when it returns, the engine holds
    // all of it and is stopped. The frames spent taking it in are not part of any output.
    explicit ExportEngine(const ExportSnapshot& snapshot);
    ~ExportEngine();
    ExportEngine(const ExportEngine&) = delete;
    ExportEngine& operator=(const ExportEngine&) = delete;

    const AudioEngineCore& core() const { return *engine_; }
    // Both take effect at the start of the next rendered frame.
    void start_song();  // the transport from song row 0
    void stop_song();   // the transport off: every voice goes into its release

    // The per-block render loop: `frames` (at most EXPORT_BLOCK_FRAMES) frames into `block`.
    void render_block(uint32_t frames, ExportBlock& block);

  private:
    void upload_samples(const std::array<SampleSlotData, NUM_SAMPLE_SLOTS>& bank);
    void send_project(const ProjectData& project);
    void drain_outgoing();
    void render_unrecorded();

    EngineQueues queues_;
    std::unique_ptr<AudioEngineCore> engine_;
    std::vector<EngineFrame> frames_;            // one block of the engine's output
    std::unique_ptr<TrackRenderHelper> helper_;  // the second core's share of the voices; none on one core
};

}  // namespace kilnmoth
