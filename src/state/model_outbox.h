// What the model hands out: the engine commands and sample uploads the application drains once per
// pass and after every handled key, what it asks of the shell's devices, and the messages the
// frame's status line shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/engine_command.h"
#include "state/device_request.h"
#include "state/message_text.h"

namespace kilnmoth {

inline constexpr std::string_view FRESH_STATUS_LINE = "READY";
inline constexpr std::string_view FRESH_ACTIVITY_LINE =
    "READY ([P]: PREVIEW | [O]: SLICE | [M]: MIDI IN | [N]: NEW | [S]: SAVE | [W]: EXPORT)";
inline constexpr std::size_t PENDING_COMMANDS_RESERVE = 1024;

struct ModelOutbox {
    // ---- Engine outbox: appended here, drained by the application ----
    std::vector<EngineCommand> pending_commands;  // reserved for 1024 at creation
    std::vector<uint8_t> pending_uploads;         // sampler slots whose audio must be sent
    // ---- Device outbox: carried out by the shell after each action (see device_request.h) ----
    std::vector<DeviceRequest> device_requests;

    // ---- Messages (the frame's status line shows the newest; see message_text.h) ----
    MessageText status_line{FRESH_STATUS_LINE};      // project actions, undo, blocks
    MessageText activity_line{FRESH_ACTIVITY_LINE};  // last completed action or MIDI event
    MessageText instrument_message;                  // about one instrument's pads and samples
    uint8_t instrument_message_instrument = 0;       // the instrument instrument_message is about
    // The last failed save's whole text ("SAVE ERR: ..."), empty once a save works. Every screen
    // shows it in the error colour in place of any other message until then.
    std::string save_error;

    ModelOutbox() { pending_commands.reserve(PENDING_COMMANDS_RESERVE); }
};

}  // namespace kilnmoth
