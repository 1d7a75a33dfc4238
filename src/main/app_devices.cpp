#include "main/app_devices.h"

#include <utility>

namespace kilnmoth {

AppDevices open_app_devices(std::unique_ptr<MidiPortLibrary> midi_ports) {
    AppDevices devices;
    if (!midi_ports) midi_ports = std::make_unique<NullMidiPortLibrary>();
    devices.midi_router = std::make_unique<MidiIoRouter>(std::move(midi_ports));
    return devices;
}

namespace {

void read_midi(const MidiIoRouter& router, MidiReading& reading) {
    reading.in_status = router.in_status();
    reading.out_status = router.out_status();
    reading.clock_ticks_out = router.clock_ticks_out();
    reading.in_out_delay_ms = router.in_out_delay_ms();
    reading.in_log = router.in_log();
    reading.out_log = router.out_log();
}

}  // namespace

void read_app_devices(const AppDevices& devices, DeviceReadings& readings) {
    if (const MidiIoRouter* router = devices.midi_router.get())
        read_midi(*router, readings.midi ? *readings.midi : readings.midi.emplace());
    else
        readings.midi.reset();
}

}  // namespace kilnmoth
