#include "persistence/offline_render.h"

#include <algorithm>
#include <span>
#include <thread>

#include "audio/audio_engine_core.h"
#include "audio/project_sync_commands.h"
#include "audio/sample_upload_chunks.h"
#include "audio/track_render_helper.h"
#include "dsp/denormals.h"
#include "sampler/preallocated_sample_pool.h"

namespace kilnmoth {

namespace {

float clamp_unit(float x) {
    return std::clamp(x, -1.0f, 1.0f);
}

}  // namespace

ExportBlock::ExportBlock() : master(2 * EXPORT_BLOCK_FRAMES) {
    for (std::vector<float>& stem : stems) stem.resize(2 * EXPORT_BLOCK_FRAMES);
}

ExportEngine::ExportEngine(const ExportSnapshot& snapshot)
    : queues_(make_engine_queues(EXPORT_QUEUE_CAPACITIES)),
      engine_(std::make_unique<AudioEngineCore>(EXPORT_SAMPLE_RATE, queues_.engine,
                                                PreallocatedSamplePool::create())),
      frames_(EXPORT_BLOCK_FRAMES) {
    if (std::thread::hardware_concurrency() > 1) helper_ = std::make_unique<TrackRenderHelper>();
    upload_samples(snapshot.samples);
    send_project(snapshot.project);
}

ExportEngine::~ExportEngine() = default;

// Every used slot in slot order, cut into 64-frame chunks as the live upload cuts them.
void ExportEngine::upload_samples(const std::array<SampleSlotData, NUM_SAMPLE_SLOTS>& bank) {
    for (int slot = 0; slot < NUM_SAMPLE_SLOTS; ++slot) {
        const SampleSlotData& data = bank[static_cast<size_t>(slot)];
        if (!data.used()) continue;
        const std::span<const float> samples(data.samples);
        const uint32_t chunks = upload_chunk_count(samples.size());
        for (uint32_t i = 0; i < chunks; ++i) {
            queues_.ui.uploads.push(make_upload_chunk(static_cast<uint8_t>(slot), samples, i));
            if (queues_.ui.uploads.write_available() < EXPORT_FEED_HEADROOM) render_unrecorded();
        }
    }
    // The ring may still hold thousands of chunks (64 go in per frame): take them all before the
    // song starts, or a note on the last slots would start on a slot that has not arrived yet.
    for (;;) {
        const std::size_t free_before = queues_.ui.uploads.write_available();
        render_unrecorded();
        if (queues_.ui.uploads.write_available() == free_before) break;  // the engine took nothing
    }
}

// The same commands a full sync of the live engine sends (the samples went up above).
void ExportEngine::send_project(const ProjectData& project) {
    std::vector<EngineCommand> commands;
    append_full_project_sync(commands, project);
    for (const EngineCommand& c : commands) {
        queues_.ui.commands.push(c);
        if (queues_.ui.commands.write_available() < EXPORT_FEED_HEADROOM) render_unrecorded();
    }
    render_unrecorded();  // the engine takes every waiting command in one frame
}

void ExportEngine::start_song() {
    queues_.ui.commands.push(cmd::Transport{0, true});  // the ring is empty here
}

void ExportEngine::stop_song() {
    queues_.ui.commands.push(cmd::Transport{0, false});
}

void ExportEngine::drain_outgoing() {
    queues_.ui.telemetry.consume_all([](const AudioTelemetry&) {});
    queues_.ui.midi_out.consume_all([](const StampedMidiPacket&) {});
}

void ExportEngine::render_unrecorded() {
    engine_->render_stereo_frame_with_stems();
    drain_outgoing();
}

void ExportEngine::render_block(uint32_t frames, ExportBlock& block) {
    const ScopedFlushDenormals flush_denormals;  // rendered as on the audio thread
    block.frames = std::min(frames, EXPORT_BLOCK_FRAMES);
    float* master = block.master.data();
    std::array<float*, NUM_TRACKS> stems{};
    for (std::size_t t = 0; t < NUM_TRACKS; ++t) stems[t] = block.stems[t].data();

    engine_->render_block_with_stems(std::span(frames_).first(block.frames), helper_.get());
    for (uint32_t i = 0; i < block.frames; ++i) {
        const EngineFrame& f = frames_[i];
        const std::size_t at = static_cast<std::size_t>(i) * 2;
        master[at] = clamp_unit(f.master.left);
        master[at + 1] = clamp_unit(f.master.right);
        for (std::size_t t = 0; t < NUM_TRACKS; ++t) {
            stems[t][at] = clamp_unit(f.stems[t].left);
            stems[t][at + 1] = clamp_unit(f.stems[t].right);
        }
    }
    // A block's telemetry (about 8 messages) and MIDI clock fit their rings; a full ring only drops.
    drain_outgoing();
}

}  // namespace kilnmoth
