#include "synth/band_limited.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace kilnmoth {

namespace {

// Partial amplitudes of each table; sine phase throughout.
double partial_amplitude(Wavetable table, int n) {
    const double dn = static_cast<double>(n);
    switch (table) {
        case Wavetable::Triangle:
            // Odd partials at 1/n^2 with alternating sign.
            if (n % 2 == 0) return 0.0;
            return ((n / 2) % 2 == 0 ? 1.0 : -1.0) / (dn * dn);
        case Wavetable::SoftSaw:
            // Every partial, falling off like a triangle's.
            return 1.0 / (dn * dn);
        case Wavetable::Organ:
            // Octave partials (1, 2, 4, 8, ...) stand out over a faint saw-like bed.
            if (std::has_single_bit(static_cast<unsigned>(n))) return 1.0 / std::sqrt(dn);
            return 0.08 / dn;
        case Wavetable::Hammond: {
            // The first three partials, as three drawbars pulled out, over a faint bed.
            constexpr double first[3] = {1.0, 0.8, 0.65};
            if (n <= 3) return first[n - 1];
            return 0.12 / dn;
        }
    }
    return 0.0;
}

}  // namespace

std::shared_ptr<const BandLimitedWavetables> BandLimitedWavetables::shared() {
    // Never destroyed: an engine built on a detached clock thread while the process exits must not
    // find the tables' holder already gone.
    static const auto* const tables =
        new std::shared_ptr<const BandLimitedWavetables>(std::make_shared<const BandLimitedWavetables>());
    return *tables;
}

BandLimitedWavetables::BandLimitedWavetables()
    : samples_(static_cast<size_t>(NUM_TABLES) * NUM_LEVELS * (TABLE_SIZE + 1), 0.0f) {
    std::vector<double> sine(TABLE_SIZE);
    for (int i = 0; i < TABLE_SIZE; ++i) sine[i] = std::sin(2.0 * std::numbers::pi * i / TABLE_SIZE);

    std::vector<double> sum(TABLE_SIZE);
    for (int t = 0; t < NUM_TABLES; ++t) {
        const auto table = static_cast<Wavetable>(t);
        std::fill(sum.begin(), sum.end(), 0.0);
        // Partials are added from the lowest up; after partial 512 >> j, the running sum is level j.
        int next_level = NUM_LEVELS - 1;
        for (int n = 1; n <= MAX_PARTIALS; ++n) {
            const double a = partial_amplitude(table, n);
            if (a != 0.0) {
                for (int i = 0; i < TABLE_SIZE; ++i)
                    sum[i] += a * sine[(static_cast<size_t>(n) * i) % TABLE_SIZE];
            }
            if (next_level >= 0 && n == (MAX_PARTIALS >> next_level)) {
                float* dst = &samples_[(static_cast<size_t>(t) * NUM_LEVELS + next_level) * (TABLE_SIZE + 1)];
                for (int i = 0; i < TABLE_SIZE; ++i) dst[i] = static_cast<float>(sum[i]);
                dst[TABLE_SIZE] = dst[0];
                --next_level;
            }
        }
        // One gain per table, from the full-band level, so every octave plays equally loud.
        float peak = 0.0f;
        const float* full = data(table, 0);
        for (int i = 0; i < TABLE_SIZE; ++i) peak = std::max(peak, std::fabs(full[i]));
        const float gain = peak > 0.0f ? 1.0f / peak : 1.0f;
        float* first = &samples_[static_cast<size_t>(t) * NUM_LEVELS * (TABLE_SIZE + 1)];
        for (size_t i = 0; i < static_cast<size_t>(NUM_LEVELS) * (TABLE_SIZE + 1); ++i) first[i] *= gain;
    }
}

}  // namespace kilnmoth
