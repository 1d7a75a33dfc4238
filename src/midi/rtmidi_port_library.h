// The real MIDI port library, on RtMidi. Tries the platform's default MIDI system, then JACK; when
// neither starts there are simply no ports.
#pragma once

#include <memory>

#include "midi/midi_port_library.h"

namespace kilnmoth {

enum class MidiSystemChoice {
    DefaultThenJack,  // the platform's own MIDI system (ALSA, WinMM, CoreMIDI), else a JACK server
    JackOnly,         // a JACK server only, even where the platform's system works (tests)
};

std::unique_ptr<MidiPortLibrary> make_rtmidi_port_library(
    MidiSystemChoice choice = MidiSystemChoice::DefaultThenJack);

}  // namespace kilnmoth
