#include "audio/midi_input_placer.h"

#include <algorithm>
#include <cmath>

namespace kilnmoth {

MidiInputPlacer::MidiInputPlacer(double sample_rate, std::shared_ptr<MidiEngineInput> input)
    : input_(std::move(input)), clock_(sample_rate) {}

void MidiInputPlacer::begin_buffer(uint64_t first_frame, std::optional<MonotonicTime> called_at,
                                   uint32_t frames) {
    // The clock runs with or without an input: key presses are placed on it too.
    if (called_at) clock_.observe(first_frame, *called_at);
    first_frame_ = first_frame;
    frames_ = std::max<uint32_t>(frames, 1);
    timed_ = called_at.has_value() && clock_.locked();
    if (!input_) return;
    StampedMidiInput in;
    while (count_ < waiting_.size() && input_->ring.pop(in)) {
        const Placement at = place(in.arrived_ns);
        const uint64_t frame = std::max(at.frame, last_frame_);
        last_frame_ = frame;
        waiting_[(head_ + count_) % waiting_.size()] =
            PlacedMidiInput{in.packet, in.arrived_ns, frame, at.played_frame};
        ++count_;
    }
}

MidiInputPlacer::Placement MidiInputPlacer::place(int64_t arrived_ns) const {
    Placement out{first_frame_, static_cast<double>(first_frame_)};
    if (!timed_) return out;
    // A message arriving while the previous buffer was called back plays at this buffer's first frame;
    // one arriving just before this callback at its last. A callback that came early leaves a message
    // for the next buffer; none waits longer than that, whatever the estimate says.
    const uint64_t latest = first_frame_ + 2 * static_cast<uint64_t>(frames_) - 1;
    const MonotonicTime arrived{
        std::chrono::duration_cast<MonotonicTime::duration>(std::chrono::nanoseconds(arrived_ns))};
    out.played_frame = clock_.frame_at(arrived);
    const double at = std::round(out.played_frame) + static_cast<double>(frames_);
    if (at > static_cast<double>(first_frame_)) out.frame = std::min(static_cast<uint64_t>(at), latest);
    return out;
}

}  // namespace kilnmoth
