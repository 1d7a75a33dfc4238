#include "ui/mapping_screen.h"

#include <string>
#include <vector>

#include "steam/steam_input_manager.h"
#include "ui/param_list.h"

namespace kilnmoth {

const std::array<ControllerProfile, NUM_GLYPH_PROFILES> CONTROLLER_PROFILES = {{
    {"STEAM DECK (STEAMOS + PROTON)", "DECK / ISteamInput", "D-PAD/L-STICK", "[A]", "[X]", "[L1/R1]",
     "[MENU/START]", "[Y]", "[R2]", "[X]+[A]", "[L1/R1]+D-PAD"},
    {"BRAMBLEOS (ARM64 FEX-EMU + PROTON)", "BRAMBLEOS / FEX-EMU", "D-PAD/STICK", "[B/SOUTH]", "[Y/WEST]",
     "[LB/RB]", "[START]", "[X/NORTH]", "[RT]", "[Y]+[B]", "[LB/RB]+D-PAD"},
    {"XBOX / XINPUT CONTROLLER", "XINPUT / STEAM", "D-PAD", "[A]", "[X]", "[LB/RB]", "[START]", "[Y]", "[RT]",
     "[X]+[A]", "[LB/RB]+D-PAD"},
    {"DUALSENSE / PLAYSTATION", "PS5 / STEAM", "D-PAD", "[CROSS]", "[SQUARE]", "[L1/R1]", "[OPTIONS]",
     "[TRIANGLE]", "[R2]", "[SQ]+[CROSS]", "[L1/R1]+D-PAD"},
    {"SWITCH PRO / HANDHELD", "SWITCH / STEAM", "D-PAD", "[B]", "[Y]", "[L/R]", "[PLUS]", "[X]", "[ZR]",
     "[Y]+[B]", "[L/R]+D-PAD"},
    // Without a Steam connection the computer keyboard and SDL2's gamepad support do the input.
    {"DESKTOP KEYBOARD + SDL2 GAMEPAD", "PC / KEYBOARD", "ARROWS", "[Z/ENTER]", "[X/ALT]", "[SHIFT]",
     "[SPACE]", "[P]", "[O]", "[X]+[Z]/DEL", "[SHIFT]+ARROWS"},
}};

uint8_t active_glyph_profile(const TrackerModel& model) {
    if (!model.services.steam_input) return GLYPH_PROFILE_DESKTOP;
    return model.services.steam_input->glyph_profile() % NUM_GLYPH_PROFILES;
}

void draw_mapping_screen(Painter& p, const Rect& body, const TrackerModel& model) {
    draw_mapping_screen_for_profile(p, body, model, active_glyph_profile(model));
}

void draw_mapping_screen_for_profile(Painter& p, const Rect& body, const TrackerModel& model,
                                     uint8_t profile) {
    const ControllerProfile& c = CONTROLLER_PROFILES[profile % NUM_GLYPH_PROFILES];
    const auto s = [](std::string_view v) { return std::string(v); };
    const std::vector<ParamListRow> rows = {
        {"ACTIVE CONTROLLER PROFILE", s(c.name) + " [PLATFORM: " + s(c.platform) + "]"},
        {"D-PAD / CURSOR NAVIGATION", s(c.navigate) + " -> Move grid cursor / select track"},
        {"EDIT VALUE (COARSE & FINE)", "Hold " + s(c.edit) + " + D-Pad -> +/-01 (L/R), +/-10 (U/D)"},
        {"2D SCREEN MAP NAVIGATION", "Hold " + s(c.map) + " -> Shows 2D Minimap + D-Pad hops"},
        {"PLAY / STOP TRANSPORT", s(c.play) + " -> Toggle Play / Stop master sequencer"},
        {"AUDITION / SOLO PREVIEW", s(c.audition) + " -> Trigger note audition on active instrument"},
        {"CLEAR CELL / DELETE ROW", s(c.clear) + " or Backspace / Delete -> Clear value"},
        {"SAMPLER STEP SLICE", s(c.slice) + " -> Slice sample at active step offset"},
        {"DIRECT HEX DATA ENTRY", "Computer Keyboard: 0-9, A-F -> Direct hexadecimal nibble input"},
        {"DRILL DOWN (SONG->CHAIN->PHRASE)",
         "Press " + s(c.edit) + " on chain/phrase/inst slot to navigate down"},
        {"PROJECT SHORTCUTS", "[N]: New Song | [S]: Save | [DEL]: Delete | [W]: Export WAV"},
        {"THEME COLOR CUSTOMIZATION", "Shift + Right from Project Screen -> 24-bit RGB Palette Editor"},
    };
    const ParamListFooter footer{
        .left = "HARDWARE PROFILE: " + s(c.platform) + "  |  VULKAN FORCED",
        .right = "LEFT/RIGHT OR [G]: CYCLE PROFILES  |  SHIFT+RIGHT: PROJECT",
    };
    draw_param_list_screen_with_ratio(
        p, body, "CONTROLLER MAPPINGS & SHORTCUTS   [" + s(c.name) + "]   (LEFT/RIGHT: SWITCH PROFILE)", rows,
        model.mapping_cursor_row, model, 1.0f, footer);
}

}  // namespace kilnmoth
