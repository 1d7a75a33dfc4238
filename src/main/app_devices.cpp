/*
 * Creates the microphone and MIDI objects at start-up and later copies their state into plain
 * readings for the model. The readings persist between calls, because the waveform overview is
 * recomputed only when the previous reading shows that the take has changed.
 */
#include "main/app_devices.h"

#include <utility>

namespace kilnmoth {

AppDevices open_app_devices(AudioHost* audio_host, std::unique_ptr<MidiPortLibrary> midi_ports) {
    AppDevices devices;
    devices.mic = std::make_unique<MicCaptureManager>(audio_host);
    if (!midi_ports) midi_ports = std::make_unique<NullMidiPortLibrary>();
    devices.midi_router = std::make_unique<MidiIoRouter>(std::move(midi_ports));
    return devices;
}

namespace {

void read_mic(const MicCaptureManager& mic, MicReading& reading) {
    // Saved before the next lines overwrite it. A new take that is still empty has the same length
    // as the reset count of 0, so only this flag gets its overview computed.
    const bool was_recording = reading.recording;
    reading.status = mic.status();
    reading.recording = mic.recording();
    reading.level = mic.level();
    if (!reading.recording) {
        reading.take_samples = 0;
        reading.take_peaks = {};
        return;
    }
    // A take only grows while it records: its overview changes only with its length.
    const std::vector<float>& take = mic.take();
    if (!was_recording || take.size() != reading.take_samples)
        reading.take_peaks = compute_waveform_peaks(take);
    reading.take_samples = take.size();
}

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
    // An existing reading is updated in place rather than emplaced again, which would lose the
    // length and flag read_mic compares against.
    if (const MicCaptureManager* mic = devices.mic.get())
        read_mic(*mic, readings.mic ? *readings.mic : readings.mic.emplace());
    else
        readings.mic.reset();
    if (const MidiIoRouter* router = devices.midi_router.get())
        read_midi(*router, readings.midi ? *readings.midi : readings.midi.emplace());
    else
        readings.midi.reset();
}

}  // namespace kilnmoth
