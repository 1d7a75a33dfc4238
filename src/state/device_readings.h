// What the screens show of the devices the shell owns: plain values the shell reads from its
// microphone and MIDI router after everything that may change them, so every frame draws the
// devices as they are. A device the shell does not have is none here (a test's model, a headless
// export).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "sampler/waveform_peaks.h"

namespace kilnmoth {

struct MicReading {
    std::string status;            // "MIC 48kHz", or "SYNTH MIC (<why>)"
    bool recording = false;        // a take is being recorded
    float level = 0.0f;            // input meter, 0..1
    std::size_t take_samples = 0;  // length of the take so far, at 48 kHz (while recording)
    WaveformPeaks take_peaks{};    // the take's overview (while recording)
};

struct MidiReading {
    std::string in_status;   // the input port's state ("NO USB MIDI IN", a port name, ...)
    std::string out_status;  // the output port's state
    uint64_t clock_ticks_out = 0;
    std::optional<double> in_out_delay_ms;  // mean delay of the last notes from input to echo
    std::deque<std::string> in_log;         // oldest first, at most 10
    std::deque<std::string> out_log;        // oldest first, at most 10
};

struct DeviceReadings {
    std::optional<MicReading> mic;
    std::optional<MidiReading> midi;
};

}  // namespace kilnmoth
