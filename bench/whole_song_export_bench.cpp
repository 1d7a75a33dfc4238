// One 16-track song of three and a half minutes exported both ways, so the two rates compare: the
// whole song (played through once, then its tail) and the two blocks the W key exports; and the whole
// song again as FLAC 24-bit at 44.1 kHz, where the files are resampled, dithered and compressed. Each reports
// its real-time factor (seconds of audio exported per second of wall-clock time, as the export
// renders on two threads; counter rt_factor), the audio it wrote (audio_seconds) and the process's
// peak resident memory while it ran (peak_rss_mb; the export streams, so this stays flat whatever
// the length).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "persistence/offline_export.h"
#include "sampler/default_wav_bank.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

constexpr int SONG_ROWS_PLAYED = 7;  // 7 rows x 16 chain rows x 16 steps at 128 BPM: 210 s

// The demo's sixteen instruments and phrases, one per track, each chain sixteen rows long with a
// transpose that walks up and down, on song rows 0..6 of every track.
std::unique_ptr<ExportSnapshot> long_song(const fs::path& scratch) {
    TrackerModel m;
    m.sample_bank = ensure_default_wav_bank(scratch / "samples");
    m.populate_default_arrangement();
    ProjectData& p = m.project;
    p.project_name = "BENCH_SONG";
    for (int t = 0; t < NUM_TRACKS; ++t) {
        const auto track = static_cast<uint8_t>(t);
        for (int r = 0; r < ROWS_PER_BLOCK; ++r)
            p.chains[track][static_cast<size_t>(r)] = ChainRow{track, static_cast<int8_t>((r % 4) * 2 - 3)};
        for (int row = 0; row < SONG_ROWS_PLAYED; ++row)
            p.song_chains[static_cast<size_t>(row)][track] = track;
    }
    return std::make_unique<ExportSnapshot>(ExportSnapshot{p, m.sample_bank});
}

// Resets the kernel's peak-RSS mark where it can (Linux: "5" into clear_refs), so the figure read
// afterwards belongs to the export alone.
void reset_peak_rss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peak_rss_mb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0.0;
}

void export_long_song(benchmark::State& state, const ExportRequest& request) {
    const fs::path scratch =
        fs::temp_directory_path() / ("kilnmoth_song_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(scratch);
    const auto snapshot = long_song(scratch);
    double seconds = 0.0;
    double peak = 0.0;
    for (auto _ : state) {
        reset_peak_rss();
        ExportControl control;
        ExportResult r = export_project(*snapshot, scratch / "exports", request, control);
        if (const auto* error = std::get_if<std::string>(&r)) {
            state.SkipWithError(error->c_str());
            break;
        }
        seconds = static_cast<double>(std::get<ExportReport>(r).seconds);
        peak = std::max(peak, peak_rss_mb());
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    state.counters["audio_seconds"] = seconds;
    state.counters["rt_factor"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_mb"] = peak;
}

void BM_whole_song_export_16_tracks(benchmark::State& state) {
    export_long_song(state, ExportRequest{true, 0});
}

void BM_whole_song_export_flac24_44k(benchmark::State& state) {
    export_long_song(state, ExportRequest{true, 0, uint8_t{4}, uint8_t{1}});
}

void BM_two_block_export_16_tracks(benchmark::State& state) {
    export_long_song(state, ExportRequest{false, EXPORT_BLOCK_COUNT});
}

BENCHMARK(BM_whole_song_export_16_tracks)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_whole_song_export_flac24_44k)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_two_block_export_16_tracks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kilnmoth
