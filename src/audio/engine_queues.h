// The four single-producer single-consumer rings between the UI thread and the engine, and the typed
// ends each side holds. Every ring is allocated once, on the heap, at its exact capacity; push and pop
// never allocate, lock or block.
#pragma once

#include <boost/lockfree/spsc_queue.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio/audio_telemetry.h"
#include "audio/engine_command.h"
#include "audio/recorded_input_note.h"
#include "midi/midi_inbound_ring.h"
#include "midi/midi_packet.h"

namespace kilnmoth {

template <typename T>
using SpscRing = boost::lockfree::spsc_queue<T>;  // run-time capacity, one allocation at construction

// The producing end of a ring; only one thread may push.
template <typename T>
class RingProducer {
  public:
    RingProducer() = default;
    explicit RingProducer(std::shared_ptr<SpscRing<T>> ring) : ring_(std::move(ring)) {}
    bool push(const T& value) { return ring_->push(value); }  // false when full: nothing is written
    std::size_t write_available() const { return ring_->write_available(); }
    bool valid() const { return ring_ != nullptr; }

  private:
    std::shared_ptr<SpscRing<T>> ring_;
};

// The consuming end of a ring; only one thread may pop.
template <typename T>
class RingConsumer {
  public:
    RingConsumer() = default;
    explicit RingConsumer(std::shared_ptr<SpscRing<T>> ring) : ring_(std::move(ring)) {}
    bool pop(T& out) { return ring_->pop(out); }
    std::size_t read_available() const { return ring_->read_available(); }
    // Calls f(const T&) for every waiting element, oldest first; returns how many.
    template <typename F>
    std::size_t consume_all(F&& f) {
        return ring_->consume_all(std::forward<F>(f));
    }
    bool valid() const { return ring_ != nullptr; }

  private:
    std::shared_ptr<SpscRing<T>> ring_;
};

struct QueueCapacities {
    std::size_t commands = 4096;
    std::size_t uploads = 16384;
    std::size_t telemetry = 64;
    std::size_t midi_out = 2048;
    std::size_t played_in = 256;
};

// One outgoing MIDI message with the engine frame it belongs to: the MIDI output thread sends it when
// that frame is heard.
struct StampedMidiPacket {
    MidiPacket packet;
    uint64_t frame = 0;  // frames rendered by the engine before this one
    // When the inbound MIDI message this answers (a note played through) arrived, in monotonic
    // nanoseconds; 0 for everything else. The output thread measures the delay from it.
    int64_t input_arrived_ns = 0;
};

// Capacities of the offline export's private engine: a whole project sync fits its command ring.
inline constexpr QueueCapacities EXPORT_QUEUE_CAPACITIES{8192, 16384, 64, 1024, 1};

// What the audio thread holds: it pops commands and uploads and pushes telemetry and MIDI.
struct EngineQueueEnds {
    RingConsumer<EngineCommand> commands;
    RingConsumer<SampleUploadChunk> uploads;
    RingProducer<AudioTelemetry> telemetry;
    RingProducer<StampedMidiPacket> midi_out;
    RingProducer<RecordedInputNote> played_in;  // notes played from MIDI input while the song ran
    // Inbound MIDI straight from the input callback; null when nothing plays into this engine.
    std::shared_ptr<MidiEngineInput> midi_in;
};

// What the UI thread holds: the mirror image.
struct UiQueueEnds {
    RingProducer<EngineCommand> commands;
    RingProducer<SampleUploadChunk> uploads;
    RingConsumer<AudioTelemetry> telemetry;
    RingConsumer<StampedMidiPacket> midi_out;
    RingConsumer<RecordedInputNote> played_in;
};

struct EngineQueues {
    UiQueueEnds ui;
    EngineQueueEnds engine;
};

// UI thread; allocates the rings (a telemetry ring of 64 is about 280 KB).
EngineQueues make_engine_queues(const QueueCapacities& capacities = {});

}  // namespace kilnmoth
