// What the model asks of the devices the shell owns (the microphone and the MIDI router): the
// actions that need a device append a request to the outbox, and the shell carries it out, in
// order, right after the action that asked and before the next one runs. A model without the
// device asks nothing.
#pragma once

#include <cstdint>
#include <variant>

namespace kilnmoth {

namespace device_request {

// Each compares equal to its own kind with the same values, so a test can compare what was asked.
struct StartMicTake {  // start recording a take
    bool operator==(const StartMicTake&) const = default;
};
struct FinishMicTake {  // finish it; the take comes back through place_mic_take
    bool operator==(const FinishMicTake&) const = default;
};
struct CycleMidiOutput {  // connect the next MIDI output port
    bool operator==(const CycleMidiOutput&) const = default;
};
struct VirtualMidiNote {  // the simulated keyboard's next note, handed back as inbound MIDI
    uint8_t channel = 0;  // 0..15
    bool operator==(const VirtualMidiNote&) const = default;
};

}  // namespace device_request

using DeviceRequest = std::variant<device_request::StartMicTake, device_request::FinishMicTake,
                                   device_request::CycleMidiOutput, device_request::VirtualMidiNote>;

}  // namespace kilnmoth
