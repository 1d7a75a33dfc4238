/*
 * Draws the Mapping screen as a parameter list: a fixed table supplies the control names,
 * mapping_rows turns one profile and the user's keys into rows, and the shared list painter sets
 * them under a title and above a footer. draw_mapping_screen picks the model's active profile and
 * hands over to draw_mapping_screen_for_profile, which takes the number directly. Nothing is kept
 * between calls, so a changed key or profile shows at the next draw.
 */
#include "ui/mapping_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "steam/steam_input_manager.h"
#include "ui/mapping_rows.h"
#include "ui/param_list.h"

namespace kilnmoth {

// The strings follow ControllerProfile's field order and the entries follow the glyph profile
// numbers, so swapping two of either still compiles but mislabels controls.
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
    if (!model.glyph_profile) return GLYPH_PROFILE_DESKTOP;
    // The modulo keeps a number past the table inside it: with six profiles, 7 becomes 1.
    return model.glyph_profile->profile % NUM_GLYPH_PROFILES;
}

void draw_mapping_screen(Painter& p, const Rect& body, const TrackerModel& model, const InputView& input) {
    draw_mapping_screen_for_profile(p, body, model, active_glyph_profile(model), input);
}

void draw_mapping_screen_for_profile(Painter& p, const Rect& body, const TrackerModel& model, uint8_t profile,
                                     const InputView& input) {
    const ControllerProfile& c = CONTROLLER_PROFILES[profile % NUM_GLYPH_PROFILES];
    const auto s = [](std::string_view v) { return std::string(v); };
    const std::vector<ParamListRow> rows = mapping_rows(
        c, profile % NUM_GLYPH_PROFILES == GLYPH_PROFILE_DESKTOP, input.key_table(), input.waiting_for_key);
    const ParamListFooter footer{
        .left = "HARDWARE PROFILE: " + s(c.platform) + "  |  VULKAN FORCED",
        .right = "LEFT/RIGHT OR " + keys_text(input.key_table(), KeyAction::GlyphProfile) +
                 ": CYCLE PROFILES  |  SHIFT+RIGHT: PROJECT",
    };
    // A cursor beyond the list lands on its last row. The subtraction needs at least one row, as 0
    // - 1 would wrap to the largest size_t.
    const std::size_t cursor = std::min(model.cursors[ScreenId::Mapping].row, rows.size() - 1);
    const std::string title =
        "CONTROLLER MAPPINGS & SHORTCUTS   [" + s(c.name) + "]   (LEFT/RIGHT: SWITCH PROFILE)";
    draw_param_list_screen_with_ratio(p, body, title, rows, cursor, model, 1.0f, footer);
}

}  // namespace kilnmoth
