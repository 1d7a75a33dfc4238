// The devices the application shell owns and the model only reads about: the microphone and the
// MIDI router. Built from the platform's interfaces, so the application passes its real adapters
// and tests pass fakes. UI thread.
#pragma once

#include <memory>

#include "midi/midi_io_router.h"
#include "midi/midi_port_library.h"
#include "platform/audio_host.h"
#include "sampler/mic_capture_manager.h"
#include "state/device_readings.h"

namespace kilnmoth {

struct AppDevices {
    std::unique_ptr<MicCaptureManager> mic;     // null: no microphone (no takes, "NO MIC")
    std::unique_ptr<MidiIoRouter> midi_router;  // null: no MIDI (nothing inbound, no ports, no monitor)
};

// Opens the default input of `audio_host` (null: no audio library, the microphone records its
// synthetic take), then scans and connects the ports of `midi_ports` (null: no MIDI system, the
// router finds no ports). Never fails: missing devices become status texts. `audio_host` must
// outlive the devices.
AppDevices open_app_devices(AudioHost* audio_host, std::unique_ptr<MidiPortLibrary> midi_ports);

// Brings `readings` up to date with the devices: what the screens show of them.
void read_app_devices(const AppDevices& devices, DeviceReadings& readings);

}  // namespace kilnmoth
