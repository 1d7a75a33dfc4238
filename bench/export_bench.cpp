// Real-time factor of the offline export (seconds of audio exported per second of wall-clock time,
// since the export renders on two threads), reported as the counter rt_factor: the default project with its
// built-in sample bank, two blocks, everything the export action does after the save (private engine set-up,
// render, 17 WAV files, song.mid).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "persistence/offline_export.h"
#include "sampler/default_wav_bank.h"
#include "state/model_offline_export.h"
#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

class ScratchFolder {
  public:
    ScratchFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("kilnmoth_export_bench_" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The project the program starts with in an empty working directory: the built-in bank and the demo
// arrangement over the fresh records (what load_or_default builds, without its files and devices).
TrackerModel default_project(const fs::path& scratch) {
    TrackerModel m;
    m.sample_bank = ensure_default_wav_bank(scratch / "samples");
    m.populate_default_arrangement();
    return m;
}

void BM_offline_export_default_project(benchmark::State& state) {
    ScratchFolder scratch;
    const TrackerModel model = default_project(scratch.path());
    uint64_t frames = 0;
    for (auto _ : state) {
        ExportResult r = export_offline_bundle(model, scratch.path() / "projects", EXPORT_BLOCK_COUNT);
        if (const auto* error = std::get_if<std::string>(&r)) {
            state.SkipWithError(error->c_str());
            return;
        }
        frames = std::get<ExportReport>(r).frames;
    }
    state.counters["rt_factor"] = benchmark::Counter(static_cast<double>(frames) / 48000.0,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_offline_export_default_project)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kilnmoth
