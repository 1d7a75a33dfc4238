// The Steam Input action set "TrackerCore": its actions, their manifest title tokens and English
// texts. The digital actions are listed in handle order, the order the manager keeps its handles.
// Every text is a string literal, so name.data() is NUL-terminated for the C look-ups.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kilnmoth {

struct SteamActionText {
    std::string_view name;         // action name in the manifest and for the handle look-up
    std::string_view title_token;  // "#..." token under the action
    int title_tabs;                // tabs between the name and the token
    int english_tabs;              // tabs between the token (without "#") and its English text
    std::string_view english;
};

inline constexpr std::string_view STEAM_ACTION_SET_NAME = "TrackerCore";
inline constexpr SteamActionText STEAM_ACTION_SET_TEXT = {"TrackerCore", "#Set_TrackerCore", 5, 2,
                                                          "Q7 Hexadecimal Tracker Controls"};
inline constexpr SteamActionText STEAM_STICK_ACTION_TEXT = {"navigate_stick", "#Action_NavigateStick", 3, 1,
                                                            "2D Cursor / Screen Navigation Stick"};

inline constexpr std::size_t NUM_STEAM_DIGITAL_ACTIONS = 13;

// Indices into STEAM_DIGITAL_ACTIONS (and the manager's handle array).
enum SteamDigitalAction : std::size_t {
    STEAM_ACTION_UP,
    STEAM_ACTION_DOWN,
    STEAM_ACTION_LEFT,
    STEAM_ACTION_RIGHT,
    STEAM_ACTION_EDIT,
    STEAM_ACTION_OPT,
    STEAM_ACTION_SHIFT,
    STEAM_ACTION_PLAY,
    STEAM_ACTION_PREVIEW_NOTE,
    STEAM_ACTION_STEP_SLICE,
    STEAM_ACTION_NEW_PROJECT,
    STEAM_ACTION_SAVE_PROJECT,
    STEAM_ACTION_EXPORT_AUDIO,
};

inline constexpr std::array<SteamActionText, NUM_STEAM_DIGITAL_ACTIONS> STEAM_DIGITAL_ACTIONS = {{
    {"up", "#Action_Up", 4, 4, "Cursor Up / Coarse +10"},
    {"down", "#Action_Down", 4, 3, "Cursor Down / Coarse -10"},
    {"left", "#Action_Left", 4, 3, "Cursor Left / Fine -01"},
    {"right", "#Action_Right", 4, 3, "Cursor Right / Fine +01"},
    {"edit", "#Action_Edit", 4, 3, "Edit / Insert / Increment Chord"},
    {"opt", "#Action_Opt", 4, 3, "Option / Copy / Clear Chord"},
    {"shift", "#Action_Shift", 4, 3, "Shift / 2D Screen Navigation Modifier"},
    {"play", "#Action_Play", 4, 3, "Play / Stop Master Transport"},
    {"preview_note", "#Action_PreviewNote", 2, 1, "Solo Audition Active Instrument / Sample"},
    {"step_slice", "#Action_StepSlice", 2, 2, "Step-Preview Next Sampler Slice"},
    {"new_project", "#Action_NewProject", 2, 2, "Create New Blank Project Bundle"},
    {"save_project", "#Action_SaveProject", 2, 1, "Save Active Project Bundle"},
    {"export_audio", "#Action_ExportAudio", 2, 1, "Offline Export Master WAV + 16 Stems + MIDI"},
}};

}  // namespace kilnmoth
