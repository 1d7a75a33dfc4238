// The devices the application shell owns and the model only reads about: the MIDI router. Built
// from the platform's interfaces, so the application passes its real adapters and tests pass
// fakes. UI thread.
#pragma once

#include <memory>

#include "midi/midi_io_router.h"
#include "midi/midi_port_library.h"
#include "state/device_readings.h"

namespace kilnmoth {

struct AppDevices {
    std::unique_ptr<MidiIoRouter> midi_router;  // null: no MIDI (nothing inbound, no ports, no monitor)
};

// Scans and connects the ports of `midi_ports` (null: no MIDI system, the router finds no ports).
// Never fails: missing devices become status texts.
AppDevices open_app_devices(std::unique_ptr<MidiPortLibrary> midi_ports);

// Brings `readings` up to date with the devices: what the screens show of them.
void read_app_devices(const AppDevices& devices, DeviceReadings& readings);

}  // namespace kilnmoth
