// Feeds arbitrary bytes to the instrument file reader (the samples' WAV data goes through libsndfile
// from memory). Whatever decodes must encode again and decode to the same instrument, with every
// sample a loadable one: 1 to MAX_SAMPLE_FRAMES frames in range, each slot once.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "persistence/instrument_file.h"
#include "sampler/preallocated_sample_pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kilnmoth;
    const auto result = decode_instrument_file(std::span<const uint8_t>(data, size));
    const auto* file = std::get_if<InstrumentFile>(&result);
    if (file == nullptr) return 0;

    std::array<bool, NUM_SAMPLE_SLOTS> seen{};
    for (const InstrumentSample& s : file->samples) {
        if (s.slot >= NUM_SAMPLE_SLOTS || seen[s.slot]) std::abort();
        seen[s.slot] = true;
        if (s.samples.empty() || s.samples.size() > MAX_SAMPLE_FRAMES) std::abort();
        for (float x : s.samples)
            if (!(std::fabs(x) <= 1.2f)) std::abort();
    }
    const auto again = decode_instrument_file(encode_instrument_file(*file));
    const auto* second = std::get_if<InstrumentFile>(&again);
    if (second == nullptr || !(*second == *file)) std::abort();
    return 0;
}
