/*
 * Works out when each queued packet is sent and when the thread should next look. observe() feeds
 * the clock estimate, add() only queues, and due() is the one rule by which next_due(),
 * next_wake() and take_due() judge the front packet. A better estimate thus takes effect without
 * touching the queue.
 */
#include "audio/midi_output_schedule.h"

#include <algorithm>

namespace kilnmoth {

MidiOutputSchedule::MidiOutputSchedule(double sample_rate, std::chrono::nanoseconds output_latency)
    : clock_(sample_rate), output_latency_(output_latency) {}

void MidiOutputSchedule::observe(const CallbackTiming& timing) {
    clock_.observe(timing.first_frame, timing.called_at);
    newest_ = timing;
}

void MidiOutputSchedule::add(const StampedMidiPacket& packet, MonotonicTime arrived) {
    waiting_.push_back(Waiting{packet, arrived});
}

MonotonicTime MidiOutputSchedule::due(const Waiting& w) const {
    if (!clock_.locked()) return w.arrived + FIRST_TIMING_WAIT;
    // Computed afresh each time: the estimate improves while a packet waits.
    const MonotonicTime heard = clock_.time_of(w.stamped.frame) + output_latency_;
    // A packet that arrived at 1000 ms and is estimated at 1400 ms goes at 1250 ms.
    return std::min(heard, w.arrived + MAX_MIDI_HOLD);
}

std::optional<MonotonicTime> MidiOutputSchedule::next_due() const {
    if (waiting_.empty()) return std::nullopt;
    return due(waiting_.front());
}

MidiWake MidiOutputSchedule::next_wake(MonotonicTime now, MonotonicTime commands_sent) const {
    MidiWake wake = next_look(now, commands_sent);
    // Only the time moves forward; until_command stays, so a command can still cut the shorter
    // sleep.
    if (const std::optional<MonotonicTime> due = next_due(); due && *due < wake.at) wake.at = *due;
    return wake;
}

MidiWake MidiOutputSchedule::next_look(MonotonicTime now, MonotonicTime commands_sent) const {
    if (!newest_ || newest_->frames == 0) return {now + MIDI_OUTPUT_POLL, false};
    // A command sent after the newest callback may make MIDI in the next buffer.
    if (newest_->engine_idle && newest_->called_at > commands_sent)
        return {now + MIDI_OUTPUT_IDLE_SLEEP, true};
    // After a 256-frame buffer from frame 4800, this is when frame 5056 is heard.
    const MonotonicTime next_heard = clock_.time_of(newest_->first_frame + newest_->frames) + output_latency_;
    if (next_heard > now) return {next_heard, false};
    if (now - next_heard < MIDI_OUTPUT_QUIET_POLL) return {now + MIDI_OUTPUT_RETRY, false};
    return {now + MIDI_OUTPUT_QUIET_POLL, true};  // the device stopped calling back
}

}  // namespace kilnmoth
