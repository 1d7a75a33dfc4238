#include "persistence/offline_render.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "audio/audio_engine_core.h"
#include "audio/engine_queues.h"
#include "audio/sample_upload_chunks.h"
#include "sampler/preallocated_sample_pool.h"
#include "state/tracker_model.h"

namespace kilnmoth {

namespace {

float clamp_unit(float x) {
    return std::clamp(x, -1.0f, 1.0f);
}

class PrivateEngine {
  public:
    PrivateEngine()
        : queues_(make_engine_queues(EXPORT_QUEUE_CAPACITIES)),
          engine_(std::make_unique<AudioEngineCore>(EXPORT_SAMPLE_RATE, queues_.engine,
                                                    PreallocatedSamplePool::create())) {}

    // Every used slot in slot order, cut into 64-frame chunks as the live upload cuts them.
    void upload_samples(const std::array<SampleSlotData, NUM_SAMPLE_SLOTS>& bank) {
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

    // The working copy holds the project's records and nothing else: a fresh model opens no device,
    // and its sample slots stay empty (the samples went up above).
    void send_project(const ProjectData& project) {
        auto copy = std::make_unique<TrackerModel>();
        copy->project = project;
        copy->pending_commands.clear();
        copy->queue_full_audio_sync();
        for (const EngineCommand& c : copy->pending_commands) {
            queues_.ui.commands.push(c);
            if (queues_.ui.commands.write_available() < EXPORT_FEED_HEADROOM) render_unrecorded();
        }
        queues_.ui.commands.push(cmd::Transport{0, true});  // full ring: dropped
    }

    void drain_outgoing() {
        queues_.ui.telemetry.consume_all([](const AudioTelemetry&) {});
        queues_.ui.midi_out.consume_all([](const StampedMidiPacket&) {});
    }

    EngineFrame render() { return engine_->render_stereo_frame_with_stems(); }

  private:
    void render_unrecorded() { engine_->render_stereo_frame_with_stems(); }

    EngineQueues queues_;
    std::unique_ptr<AudioEngineCore> engine_;
};

// All 17 buffers at full length before the first frame; an allocation that fails is an error
// value, not an exception leaving the export.
std::variant<OfflineMix, std::string> allocate_mix(uint64_t frames) {
    try {
        if (frames > SIZE_MAX / 2) throw std::bad_alloc();
        const auto samples = static_cast<std::size_t>(frames * 2);
        OfflineMix mix;
        mix.master.resize(samples);
        for (std::vector<float>& stem : mix.stems) stem.resize(samples);
        return mix;
    } catch (const std::exception&) {
        return "OUT OF MEMORY FOR " + std::to_string(frames) + " FRAMES";
    }
}

}  // namespace

std::variant<OfflineMix, std::string> render_offline_mix(const TrackerModel& model, uint64_t frames) {
    auto allocated = allocate_mix(frames);
    if (auto* error = std::get_if<std::string>(&allocated)) return std::move(*error);
    OfflineMix& mix = std::get<OfflineMix>(allocated);

    PrivateEngine engine;
    engine.upload_samples(model.sample_bank);
    engine.send_project(model.project);

    float* master = mix.master.data();
    std::array<float*, NUM_TRACKS> stems{};
    for (int t = 0; t < NUM_TRACKS; ++t)
        stems[static_cast<size_t>(t)] = mix.stems[static_cast<size_t>(t)].data();

    for (uint64_t i = 0; i < frames; ++i) {
        if (i % EXPORT_QUEUE_DRAIN_FRAMES == 0) engine.drain_outgoing();
        const EngineFrame f = engine.render();
        const std::size_t at = static_cast<std::size_t>(i) * 2;
        master[at] = clamp_unit(f.master.left);
        master[at + 1] = clamp_unit(f.master.right);
        for (std::size_t t = 0; t < NUM_TRACKS; ++t) {
            stems[t][at] = clamp_unit(f.stems[t].left);
            stems[t][at + 1] = clamp_unit(f.stems[t].right);
        }
    }
    return allocated;
}

}  // namespace kilnmoth
