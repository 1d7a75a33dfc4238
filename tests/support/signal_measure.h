// Measurements of rendered signals that several suites share.
#pragma once

#include <cstddef>
#include <span>

namespace kilnmoth::testing {

// Frequency of a signal from its rising zero crossings (a sample at or below zero followed by one
// above), counted between the first and the last crossing; 0 with fewer than two.
inline double rising_crossing_hz(std::span<const float> s, double rate) {
    int first = -1, last = -1, count = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] <= 0.0f && s[i] > 0.0f) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++count;
        }
    }
    return count < 2 ? 0.0 : (count - 1) * rate / (last - first);
}

}  // namespace kilnmoth::testing
