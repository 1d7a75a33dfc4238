// Real-time factor of the engine (seconds of audio rendered per second of CPU), reported as the
// counter rt_factor: the demo groove, and a worst case of sixteen heavy tracks with every insert and
// send active.
#include <benchmark/benchmark.h>

#include <memory>

#include "audio/audio_engine_core.h"
#include "audio/engine_feed.h"
#include "audio/track_render_helper.h"
#include "engine_scenarios.h"

namespace kilnmoth {
namespace {

constexpr int BLOCK_FRAMES = 4800;  // 0.1 s per iteration

struct LoadedEngine {
    EngineQueues queues = make_engine_queues();
    std::unique_ptr<AudioEngineCore> engine = std::make_unique<AudioEngineCore>(48000u, queues.engine);
    EngineFeed feed{queues.ui.commands, queues.ui.uploads};

    explicit LoadedEngine(const scenario::EngineScenario& s) {
        for (const auto& u : s.uploads) feed.upload_sample_slot(u.slot, u.samples);
        for (const EngineCommand& c : s.commands) feed.send(c);
        while (!feed.idle() || queues.ui.commands.write_available() < 4096 ||
               queues.ui.uploads.write_available() < 16384) {
            engine->render_stereo_frame_with_stems();
            feed.flush();
        }
        for (int i = 0; i < 48000; ++i) engine->render_stereo_frame_with_stems();  // one second in
    }
    void drain() {
        AudioTelemetry t;
        while (queues.ui.telemetry.pop(t)) {
        }
        StampedMidiPacket p;
        while (queues.ui.midi_out.pop(p)) {
        }
    }
};

void run(benchmark::State& state, const scenario::EngineScenario& s) {
    LoadedEngine loaded(s);
    for (auto _ : state) {
        for (int i = 0; i < BLOCK_FRAMES; ++i)
            benchmark::DoNotOptimize(loaded.engine->render_stereo_frame_with_stems());
        state.PauseTiming();
        loaded.drain();
        state.ResumeTiming();
    }
    state.counters["rt_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * BLOCK_FRAMES / 48000.0, benchmark::Counter::kIsRate);
}

// The export's block render of the same songs, on one thread or on two (then timed by the clock).
void run_blocks(benchmark::State& state, const scenario::EngineScenario& s, TrackRenderHelper* helper) {
    LoadedEngine loaded(s);
    std::vector<EngineFrame> frames(BLOCK_FRAMES);
    for (auto _ : state) {
        loaded.engine->render_block_with_stems(frames, helper);
        benchmark::DoNotOptimize(frames.data());
        state.PauseTiming();
        loaded.drain();
        state.ResumeTiming();
    }
    state.counters["rt_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * BLOCK_FRAMES / 48000.0, benchmark::Counter::kIsRate);
}

void BM_EngineBlocks_worst(benchmark::State& state) {
    run_blocks(state, scenario::worst_case(), nullptr);
}
void BM_EngineBlocks_worst_two_threads(benchmark::State& state) {
    TrackRenderHelper helper;
    run_blocks(state, scenario::worst_case(), &helper);
}

void BM_EngineRender_demo(benchmark::State& state) {
    run(state, scenario::demo_groove());
}
void BM_EngineRender_worst(benchmark::State& state) {
    run(state, scenario::worst_case());
}
// The worst case on each engine in turn, to see which one is heaviest.
void BM_EngineRender_worst_by_engine(benchmark::State& state) {
    run(state, scenario::worst_case(static_cast<int>(state.range(0))));
}
void BM_EngineRender_busy(benchmark::State& state) {
    run(state, scenario::busy_song());
}

BENCHMARK(BM_EngineRender_demo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRender_worst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRender_worst_by_engine)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRender_busy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineBlocks_worst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineBlocks_worst_two_threads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kilnmoth
