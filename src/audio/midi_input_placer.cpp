#include "audio/midi_input_placer.h"

#include <algorithm>
#include <cmath>

namespace kilnmoth {

MidiInputPlacer::MidiInputPlacer(double sample_rate, std::shared_ptr<MidiEngineInput> input)
    : input_(std::move(input)), clock_(sample_rate) {}

void MidiInputPlacer::begin_buffer(uint64_t first_frame, std::optional<MonotonicTime> called_at,
                                   uint32_t frames) {
    if (!input_) return;
    if (called_at) clock_.observe(first_frame, *called_at);
    const bool timed = called_at.has_value() && clock_.locked();
    // A message arriving while the previous buffer was called back plays at this buffer's first frame;
    // one arriving just before this callback at its last. A callback that came early leaves a message
    // for the next buffer; none waits longer than that, whatever the estimate says.
    const uint64_t latest = first_frame + 2 * static_cast<uint64_t>(std::max<uint32_t>(frames, 1)) - 1;
    StampedMidiInput in;
    while (count_ < waiting_.size() && input_->ring.pop(in)) {
        uint64_t frame = first_frame;
        double played = static_cast<double>(first_frame);
        if (timed) {
            const MonotonicTime arrived{std::chrono::duration_cast<MonotonicTime::duration>(
                std::chrono::nanoseconds(in.arrived_ns))};
            played = clock_.frame_at(arrived);
            const double at = std::round(played) + static_cast<double>(frames);
            if (at > static_cast<double>(first_frame)) frame = std::min(static_cast<uint64_t>(at), latest);
        }
        frame = std::max(frame, last_frame_);
        last_frame_ = frame;
        waiting_[(head_ + count_) % waiting_.size()] = PlacedMidiInput{in.packet, in.arrived_ns, frame, played};
        ++count_;
    }
}

}  // namespace kilnmoth
