// Inbound MIDI on the engine's clock. Each message is stamped with its arrival on the MIDI library's
// thread; the audio thread places it one device buffer after that, mapped to an engine frame with its
// own FrameClock (the device callbacks' times, as for MIDI output). So every note is delayed by the
// same amount, whenever it arrived within a buffer, and nothing on the UI thread can hold it up.
//
// Audio thread only (built on the UI thread): never allocates, locks or calls the system.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "audio/frame_clock.h"
#include "midi/midi_inbound_ring.h"

namespace kilnmoth {

struct PlacedMidiInput {
    MidiPacket packet;
    int64_t arrived_ns = 0;     // monotonic nanoseconds, as stamped on arrival
    uint64_t frame = 0;         // the engine frame that plays it
    double played_frame = 0.0;  // where its arrival falls on the engine's frame count (a buffer earlier)
};

class MidiInputPlacer {
  public:
    // Without an input nothing ever arrives.
    MidiInputPlacer(double sample_rate, std::shared_ptr<MidiEngineInput> input);

    // Once per device buffer, before it renders: the buffer's first engine frame, its length and
    // when the device called back (nullopt when the device cannot tell: messages then play at the
    // buffer's first frame). Takes what arrived since the last buffer.
    void begin_buffer(uint64_t first_frame, std::optional<MonotonicTime> called_at, uint32_t frames);
    // A message waits for a frame before `end_frame`.
    bool due_before(uint64_t end_frame) const { return count_ > 0 && waiting_[head_].frame < end_frame; }
    // The frame one device buffer after `arrived_ns`, as a message arriving then would be placed in
    // the buffer now rendering (whose current frame is `now`): never before `now`, never later than
    // the next buffer. A key press takes its frame from here.
    uint64_t frame_for(int64_t arrived_ns, uint64_t now) const {
        return std::max(place(arrived_ns).frame, now);
    }
    // Hands every message placed at or before `frame` to f(const PlacedMidiInput&), in arrival order.
    template <typename F>
    std::size_t take_due(uint64_t frame, F&& f) {
        std::size_t taken = 0;
        while (count_ > 0 && waiting_[head_].frame <= frame) {
            f(waiting_[head_]);
            head_ = (head_ + 1) % waiting_.size();
            --count_;
            ++taken;
        }
        return taken;
    }
    // An input port is open: a note may come at any buffer.
    bool listening() const { return input_ && input_->port_open.load(std::memory_order_relaxed); }
    const FrameClock& clock() const { return clock_; }

  private:
    struct Placement {
        uint64_t frame = 0;
        double played_frame = 0.0;
    };
    Placement place(int64_t arrived_ns) const;  // in the current buffer, as begin_buffer last saw it

    std::shared_ptr<MidiEngineInput> input_;
    FrameClock clock_;
    std::array<PlacedMidiInput, MIDI_IN_RING_CAPACITY> waiting_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    uint64_t first_frame_ = 0;  // the current buffer's
    uint32_t frames_ = 1;
    bool timed_ = false;       // its callback time is known and the clock has locked
    uint64_t last_frame_ = 0;  // placements never go backwards, so arrival order is kept
};

}  // namespace kilnmoth
