// What one Steam Input poll read: the action summary, applied by the model with
// apply_steam_input_poll, and the controls held now, which the input system takes as its held flags.
#pragma once

#include <cstdint>
#include <optional>

#include "state/held_control_flags.h"

namespace kilnmoth {

inline constexpr uint8_t STEAM_DIRECTION_UP = 0;
inline constexpr uint8_t STEAM_DIRECTION_DOWN = 1;
inline constexpr uint8_t STEAM_DIRECTION_LEFT = 2;
inline constexpr uint8_t STEAM_DIRECTION_RIGHT = 3;
inline constexpr uint8_t STEAM_NO_DIRECTION = 255;

// Default-constructed it is the empty summary. At most one of the four dir_ fields holds a
// direction code (0 Up, 1 Down, 2 Left, 3 Right); the others stay STEAM_NO_DIRECTION.
struct SteamInputPoll {
    bool any_action = false;                 // any field below is set
    bool play = false;                       // PLAY went down
    bool tap = false;                        // EDIT went down while OPT is not held
    bool clear = false;                      // EDIT went down with OPT held, or OPT went down with EDIT held
    bool preview = false;                    // "preview_note" went down
    uint8_t preview_mode = 0;                // 1 when SHIFT was held at that poll (meaningful with preview)
    bool slice = false;                      // "step_slice" went down
    bool new_project = false;                // "new_project" went down
    bool save = false;                       // "save_project" went down
    bool export_audio = false;               // "export_audio" went down ("export" is a C++ keyword)
    uint8_t dir_shift = STEAM_NO_DIRECTION;  // direction went down while SHIFT held
    uint8_t dir_edit = STEAM_NO_DIRECTION;   // ... while EDIT held and SHIFT not
    uint8_t dir_opt = STEAM_NO_DIRECTION;    // ... while OPT held, neither SHIFT nor EDIT
    uint8_t dir_plain = STEAM_NO_DIRECTION;  // ... with none of the three held
    bool operator==(const SteamInputPoll&) const = default;
};

struct SteamPollResult {
    SteamInputPoll actions;
    // With a connected controller: all eight controls as it reports them now (the stick past its
    // threshold included), to overwrite the held flags. Without one: nothing, and the flags the
    // keyboard and gamepad set stay as they are.
    std::optional<HeldControlFlags> held;
};

// True when the summary holds any action (a flag or a direction; preview_mode alone is none).
bool steam_poll_has_action(const SteamInputPoll& poll);

}  // namespace kilnmoth
