/*
 * Every access to the connection takes the same mutex, so a send and a replacement on different
 * threads never overlap.
 */
#include "midi/midi_output_port.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>

namespace kilnmoth {

std::unique_ptr<MidiOutputConnection> MidiOutputPort::replace(std::unique_ptr<MidiOutputConnection> next) {
    const std::lock_guard lock(mutex_);
    std::swap(connection_, next);
    // After the swap `next` holds the former connection, possibly null, and returning it leaves
    // its destruction to the caller.
    return next;
}

bool MidiOutputPort::connected() const {
    const std::lock_guard lock(mutex_);
    return connection_ != nullptr;
}

bool MidiOutputPort::send(const MidiPacket& packet) {
    if (packet.empty()) return false;
    const std::array<uint8_t, 3> bytes = {packet.status, packet.data1, packet.data2};
    const std::size_t length = packet.count < 3 ? packet.count : 3;
    const std::lock_guard lock(mutex_);
    if (!connection_) return false;
    // The connection reports failure as an error text, so an absent value means success.
    return !connection_->send(std::span<const uint8_t>(bytes.data(), length)).has_value();
}

}  // namespace kilnmoth
