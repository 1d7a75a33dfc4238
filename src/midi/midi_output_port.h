// The MIDI output connection, shared by two threads: the router connects, replaces and closes it on
// the UI thread, and the MIDI output thread sends through it. A mutex guards the pointer; each side
// holds it for one pointer swap or one send only, and the audio thread never comes here.
#pragma once

#include <memory>
#include <mutex>

#include "midi/midi_packet.h"
#include "midi/midi_port_library.h"

namespace kilnmoth {

class MidiOutputPort {
  public:
    // UI thread. Returns the previous connection, so that the caller closes it outside the lock
    // (closing a port can take a while).
    std::unique_ptr<MidiOutputConnection> replace(std::unique_ptr<MidiOutputConnection> next);
    bool connected() const;  // any thread
    // MIDI output thread. Sends the packet's bytes (its count, at most 3) when connected; empty
    // packets and send errors are skipped. True when a connection took the bytes.
    bool send(const MidiPacket& packet);

  private:
    mutable std::mutex mutex_;
    std::unique_ptr<MidiOutputConnection> connection_;
};

}  // namespace kilnmoth
