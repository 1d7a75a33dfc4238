// The ring between the MIDI library's input thread (producer) and the router (consumer).
#pragma once

#include <boost/lockfree/spsc_queue.hpp>
#include <cstddef>
#include <cstdint>
#include <span>

#include "midi/midi_packet.h"

namespace kilnmoth {

inline constexpr std::size_t MIDI_IN_RING_CAPACITY = 1024;
inline constexpr uint8_t MIDI_ACTIVE_SENSING = 0xFE;

using MidiInboundRing =
    boost::lockfree::spsc_queue<MidiPacket, boost::lockfree::capacity<MIDI_IN_RING_CAPACITY>>;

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
