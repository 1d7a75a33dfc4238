// The real MIDI port library, on RtMidi. Tries the platform's default MIDI system, then JACK; when
// neither starts there are simply no ports.
#pragma once

#include <memory>

#include "midi/midi_port_library.h"

namespace kilnmoth {

std::unique_ptr<MidiPortLibrary> make_rtmidi_port_library();

}  // namespace kilnmoth
