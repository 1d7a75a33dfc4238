// One iteration renders one frame, so the reported time is nanoseconds per frame; rt_factor is
// seconds of 48 kHz audio rendered per second of CPU.
#include <benchmark/benchmark.h>

#include <cmath>

#include "dsp_mixer/global_fx_processor.h"
#include "dsp_mixer/track_insert_rack.h"

namespace kilnmoth {
namespace {

constexpr float BENCH_RATE = 48000.0f;

void add_rt_factor(benchmark::State& state) {
    state.counters["rt_factor"] =
        benchmark::Counter(1.0 / BENCH_RATE, benchmark::Counter::kIsIterationInvariantRate);
}

// EQ on all bands, hold factor 2, crush, drive, gate and a compressor held above its threshold.
void BM_TrackInsertRackAllStages(benchmark::State& state) {
    TrackInsertRack rack(BENCH_RATE);
    rack.apply_params({0x20, 0xE0, 0xC0, 0x90, 0xA0, 0x90, 0xC8, 0xC0, 0x10, 0xC0, 0x30, 0x20});
    float phase = 0.0f;
    for (auto _ : state) {
        phase += 0.0287f;
        if (phase > 6.2831853f) phase -= 6.2831853f;
        const float x = 0.7f * std::sin(phase);
        benchmark::DoNotOptimize(rack.process_frame(x, -x));
    }
    add_rt_factor(state);
}
BENCHMARK(BM_TrackInsertRackAllStages);

// Every send carries signal and every return is open.
void BM_GlobalFxProcessor(benchmark::State& state) {
    GlobalFxProcessor fx(BENCH_RATE);
    fx.apply_params({0x80, 0xC0, 0xC0, 0x60, 0xC0, 0xC0, 0xE0, 0x80, 0xC0, 0xE0, 0x80, 0xFF});
    float phase = 0.0f;
    for (auto _ : state) {
        phase += 0.0287f;
        if (phase > 6.2831853f) phase -= 6.2831853f;
        const StereoFrame s{0.5f * std::sin(phase), 0.5f * std::cos(phase)};
        benchmark::DoNotOptimize(fx.process_frame(s, s, s, s));
    }
    add_rt_factor(state);
}
BENCHMARK(BM_GlobalFxProcessor);

}  // namespace
}  // namespace kilnmoth
