// The rings between the MIDI library's input thread (producer) and its two readers: the router on the
// UI thread (monitor, status, recording, controller edits) and the engine on the audio thread, which
// plays notes and follows an external clock at a fixed delay after their arrival.
#pragma once

#include <atomic>
#include <boost/lockfree/spsc_queue.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "midi/midi_packet.h"
#include "midi/midi_status.h"

namespace kilnmoth {

inline constexpr std::size_t MIDI_IN_RING_CAPACITY = 1024;

using MidiInboundRing =
    boost::lockfree::spsc_queue<MidiPacket, boost::lockfree::capacity<MIDI_IN_RING_CAPACITY>>;

// One inbound message as the engine receives it: stamped with the monotonic time it arrived.
struct StampedMidiInput {
    MidiPacket packet;
    int64_t arrived_ns = 0;  // steady_clock nanoseconds since its epoch
};

using MidiEngineInputRing =
    boost::lockfree::spsc_queue<StampedMidiInput, boost::lockfree::capacity<MIDI_IN_RING_CAPACITY>>;

// What the engine shares with the router: the ring the input callback fills, and whether an input
// port is open at all (while one is, the engine's MIDI may start without a command from the UI).
struct MidiEngineInput {
    MidiEngineInputRing ring;
    std::atomic<bool> port_open{false};
};

inline int64_t monotonic_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The first min(length, 3) bytes of a message, missing bytes 0; an empty message gives an empty packet.
constexpr MidiPacket packet_from_message(std::span<const uint8_t> message) {
    MidiPacket p;
    p.count = static_cast<uint8_t>(message.size() < 3 ? message.size() : 3);
    if (p.count > 0) p.status = message[0];
    if (p.count > 1) p.data1 = message[1];
    if (p.count > 2) p.data2 = message[2];
    return p;
}

// Library thread; never allocates or blocks. Drops empty messages and Active Sensing, and drops the
// packet when the ring is full. Returns true when the packet was queued.
inline bool push_midi_message(MidiInboundRing& ring, std::span<const uint8_t> message) {
    if (message.empty() || message[0] == MIDI_ACTIVE_SENSING) return false;
    return ring.push(packet_from_message(message));
}

}  // namespace kilnmoth
