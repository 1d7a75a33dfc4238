#include "ui/mapping_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/recording_painter.h"

namespace kilnmoth {
namespace {

TEST(MappingScreen, EachProfileNamesItsOwnControls) {
    struct Case {
        uint8_t profile;
        std::vector<std::string> texts;
    } cases[] = {
        {0,
         {"CONTROLLER MAPPINGS & SHORTCUTS   [STEAM DECK (STEAMOS + PROTON)]   (LEFT/RIGHT: SWITCH PROFILE)",
          "D-PAD/L-STICK -> Move grid cursor / select track",
          "HARDWARE PROFILE: DECK / ISteamInput  |  VULKAN FORCED"}},
        {3,
         {"CONTROLLER MAPPINGS & SHORTCUTS   [DUALSENSE / PLAYSTATION]   (LEFT/RIGHT: SWITCH PROFILE)",
          "Hold [L1/R1]+D-PAD -> Shows 2D Minimap + D-Pad hops",
          "Hold [CROSS] + D-Pad -> +/-01 (L/R), +/-10 (U/D)",
          "[SQ]+[CROSS] or Backspace / Delete -> Clear value",
          "Press [CROSS] on chain/phrase/inst slot to navigate down"}},
        {4, {"[PLUS] -> Toggle Play / Stop master sequencer", "[ZR] -> Slice sample at active step offset"}},
        {5,
         {"DESKTOP KEYBOARD + SDL2 GAMEPAD [PLATFORM: PC / KEYBOARD]",
          "[P] -> Trigger note audition on active instrument",
          "HARDWARE PROFILE: PC / KEYBOARD  |  VULKAN FORCED"}},
    };
    for (const Case& c : cases) {
        TrackerModel model;
        RecordingPainter p;
        draw_mapping_screen_for_profile(p, {0, 0, 1700, 900}, model, c.profile);
        for (const std::string& t : c.texts)
            EXPECT_NE(p.find_text(t), nullptr) << int(c.profile) << ": " << t;
        EXPECT_NE(p.find_text("LEFT/RIGHT OR [G]: CYCLE PROFILES  |  SHIFT+RIGHT: PROJECT"), nullptr);
        EXPECT_NE(p.find_text("THEME COLOR CUSTOMIZATION"), nullptr);
    }
}

TEST(MappingScreen, WithoutSteamInputTheDesktopProfileIsShown) {
    TrackerModel model;
    EXPECT_EQ(active_glyph_profile(model), GLYPH_PROFILE_DESKTOP);
}

}  // namespace
}  // namespace kilnmoth
