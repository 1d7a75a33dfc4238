#include "audio/midi_output_schedule.h"

#include <algorithm>

namespace kilnmoth {

MidiOutputSchedule::MidiOutputSchedule(double sample_rate, std::chrono::nanoseconds output_latency)
    : clock_(sample_rate), output_latency_(output_latency) {}

void MidiOutputSchedule::add(const StampedMidiPacket& packet, MonotonicTime arrived) {
    waiting_.push_back(Waiting{packet, arrived});
}

MonotonicTime MidiOutputSchedule::due(const Waiting& w) const {
    if (!clock_.locked()) return w.arrived;
    // Computed afresh each time: the estimate improves while a packet waits.
    const MonotonicTime heard = clock_.time_of(w.stamped.frame) + output_latency_;
    return std::min(heard, w.arrived + MAX_MIDI_HOLD);
}

std::optional<MonotonicTime> MidiOutputSchedule::next_due() const {
    if (waiting_.empty()) return std::nullopt;
    return due(waiting_.front());
}

}  // namespace kilnmoth
