// The 16-packet queue a voice fills with outgoing MIDI and the engine core drains after every
// frame. Fixed storage; a packet pushed while 16 are waiting is dropped.
#pragma once

#include <array>

#include "midi/midi_packet.h"

namespace kilnmoth {

class MidiPacketQueue {
public:
    static constexpr int CAPACITY = 16;

    bool push(const MidiPacket& packet) {  // false (and dropped) when full
        if (count_ >= CAPACITY) return false;
        packets_[write_] = packet;
        write_ = (write_ + 1) % CAPACITY;
        ++count_;
        return true;
    }
    bool pop(MidiPacket& out) {  // false when empty
        if (count_ == 0) return false;
        out = packets_[read_];
        read_ = (read_ + 1) % CAPACITY;
        --count_;
        return true;
    }
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }

private:
    std::array<MidiPacket, CAPACITY> packets_{};
    int read_ = 0;
    int write_ = 0;
    int count_ = 0;
};

}  // namespace kilnmoth
