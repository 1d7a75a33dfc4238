// The real MIDI port library, on RtMidi. Tries the platform's default MIDI system, then JACK; when
// neither starts there are simply no ports.
#pragma once

#include <memory>
#include <string>

#include "midi/midi_port_library.h"

namespace kilnmoth {

enum class MidiSystemChoice {
    DefaultThenJack,  // the platform's own MIDI system (ALSA, WinMM, CoreMIDI), else a JACK server
    JackOnly,         // a JACK server only, even where the platform's system works (tests)
};

// The libraries' own messages about a missing ALSA sequencer or JACK server are silenced; instead
// `system_status`, when given, receives one line on the MIDI system found, or why none was
// ("MIDI: NO ALSA SEQUENCER, NO JACK SERVER: NO PORTS").
std::unique_ptr<MidiPortLibrary> make_rtmidi_port_library(
    MidiSystemChoice choice = MidiSystemChoice::DefaultThenJack, std::string* system_status = nullptr);

}  // namespace kilnmoth
