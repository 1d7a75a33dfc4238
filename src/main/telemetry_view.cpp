/*
 * Compares two telemetry messages and stops at the first visible difference, testing the flags and
 * counters before walking the float arrays.
 */
#include "main/telemetry_view.h"

#include <cmath>

namespace kilnmoth {

namespace {

bool differs(float a, float b) {
    return std::fabs(a - b) > TELEMETRY_VISIBLE_EPSILON;
}

}  // namespace

bool telemetry_changes_view(const AudioTelemetry& shown, const AudioTelemetry& next) {
    // Drum hits are tested against zero, not against `shown`: a message with 1 hit after another
    // with 1 hit is a new hit and must redraw.
    if (shown.playing != next.playing || next.drum_hits != 0) return true;
    if (shown.tick_count != next.tick_count || shown.step_count != next.step_count) return true;
    if (shown.track_states != next.track_states) return true;
    for (std::size_t i = 0; i < next.track_peaks.size(); ++i)
        if (differs(shown.track_peaks[i], next.track_peaks[i])) return true;
    for (std::size_t i = 0; i < next.bus_peaks.size(); ++i)
        if (differs(shown.bus_peaks[i], next.bus_peaks[i])) return true;
    for (std::size_t i = 0; i < next.scope.size(); ++i)
        if (differs(shown.scope[i].left, next.scope[i].left) ||
            differs(shown.scope[i].right, next.scope[i].right))
            return true;
    return false;
}

}  // namespace kilnmoth
