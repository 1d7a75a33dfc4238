// Measurements of rendered signals that every suite shares: pitch (by zero crossings, or by
// autocorrelation where a waveform crosses zero more than once a cycle) and level (peak, RMS).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace kilnmoth::testing {

// Frequency from the rising zero crossings (a sample below zero followed by one at or above),
// each placed between its two samples by linear interpolation, counted from the first to the
// last; 0 with fewer than two.
inline double zero_crossing_hz(std::span<const float> x, double rate) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

// Frequency of the strongest repetition between min_hz and max_hz: the lag of the highest
// normalised autocorrelation, every lag scored over the same window, refined by a parabola through
// its neighbours. Sets `correlation` to the best score (1: the waveform repeats exactly). 0 when
// the signal does not outlast the longest period.
inline double autocorrelation_hz(std::span<const float> x, double rate, double min_hz, double max_hz,
                                 double* correlation = nullptr) {
    const auto shortest = std::max<std::size_t>(1, static_cast<std::size_t>(rate / max_hz));
    const auto longest = static_cast<std::size_t>(rate / min_hz) + 1;
    if (x.size() <= longest + 2) return 0.0;
    const std::size_t window = x.size() - longest - 1;  // room for the parabola's lag beyond `longest`
    const auto score = [&](std::size_t lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t i = 0; i < window; ++i) {
            xy += static_cast<double>(x[i]) * x[i + lag];
            xx += static_cast<double>(x[i]) * x[i];
            yy += static_cast<double>(x[i + lag]) * x[i + lag];
        }
        return xy / std::sqrt(xx * yy + 1e-30);
    };
    std::size_t best = shortest;
    double best_score = -2.0;
    for (std::size_t lag = shortest; lag <= longest; ++lag) {
        const double s = score(lag);
        if (s > best_score) best_score = s, best = lag;
    }
    const double a = score(best - 1), b = best_score, c = score(best + 1);
    const double denom = a - 2.0 * b + c;
    const double shift = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
    if (correlation) *correlation = best_score;
    return rate / (static_cast<double>(best) + shift);
}

// The repetition near `expected_hz`: its period searched within +-20 % of the expected one.
inline double period_hz(std::span<const float> x, double rate, double expected_hz,
                        double* correlation = nullptr) {
    return autocorrelation_hz(x, rate, expected_hz / 1.2, expected_hz / 0.8, correlation);
}

inline float peak(std::span<const float> x) {
    float p = 0.0f;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// 0 for an empty signal.
inline double rms(std::span<const float> x) {
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

}  // namespace kilnmoth::testing
