#include "ui/mapping_screen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "input/input_bindings.h"
#include "state/screen_layout.h"
#include "ui/mapping_rows.h"
#include "ui/recording_painter.h"

namespace kilnmoth {
namespace {

// Every name written inside brackets in the rows' values: "[CTRL+Y/CTRL+SHIFT+Z]" gives "CTRL+Y" and
// "CTRL+SHIFT+Z", "[Z/ENTER] PAD [A]" gives "Z", "ENTER" and "A".
std::set<std::string> bracketed_names(const std::vector<ParamListRow>& rows) {
    std::set<std::string> names;
    for (const ParamListRow& row : rows) {
        const std::string& v = row.value;
        for (std::size_t open = v.find('['); open != std::string::npos; open = v.find('[', open + 1)) {
            const std::size_t close = v.find(']', open);
            if (close == std::string::npos) break;
            std::string inside = v.substr(open + 1, close - open - 1);
            for (std::size_t start = 0;;) {
                const std::size_t slash = inside.find('/', start);
                names.insert(inside.substr(start, slash - start));
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
        }
    }
    return names;
}

std::string all_values(const std::vector<ParamListRow>& rows) {
    std::string all;
    for (const ParamListRow& r : rows) all += r.value + "\n";
    return all;
}

// The desktop profile lists every key, Ctrl chord and SDL pad button of the input tables; a
// binding changed there changes what the screen says.
TEST(MappingScreen, DesktopRowsNameEveryBindingOfTheInputTables) {
    const std::vector<ParamListRow> rows = mapping_rows(CONTROLLER_PROFILES[GLYPH_PROFILE_DESKTOP], true);
    ASSERT_EQ(rows.size(), MAPPING_ROW_MAX + 1);
    const std::set<std::string> names = bracketed_names(rows);
    for (const KeyBinding& b : KEY_BINDINGS)
        EXPECT_TRUE(names.contains(std::string(key_name(b.key)))) << key_name(b.key);
    for (const CtrlBinding& b : CTRL_BINDINGS) {
        const std::string key(key_name(b.key));
        EXPECT_TRUE(names.contains("CTRL+" + key)) << key;
        if (b.with_shift != b.action) {
            EXPECT_TRUE(names.contains("CTRL+SHIFT+" + key)) << key;
        }
    }
    for (const ButtonBinding& b : BUTTON_BINDINGS)
        EXPECT_TRUE(names.contains(std::string(button_name(b.button)))) << button_name(b.button);

    const std::string all = all_values(rows);
    EXPECT_NE(all.find("Hold [SHIFT] + RIGHT on a chain / phrase / instrument cell -> Opens it"), std::string::npos);
    EXPECT_NE(all.find("[X/ALT]+[Z/ENTER] or [BACKSPACE/DEL] -> Clear value"), std::string::npos);
    EXPECT_NE(all.find("[R] -> Record; again: save the take"), std::string::npos);
    EXPECT_NE(all.find("[CTRL+SHIFT+Z/CTRL+Y] -> Make the undone edit again"), std::string::npos);
    EXPECT_EQ(all.find("navigate down"), std::string::npos);  // drilling down is not EDIT
    EXPECT_EQ(all.find("[DEL]: Delete"), std::string::npos);
}

// A Steam Input profile names its own controls, and the keyboard's keys for the actions that
// controller has none for.
TEST(MappingScreen, ControllerProfilesNameTheirControlsAndTheKeysBeyondThem) {
    for (uint8_t profile = 0; profile < GLYPH_PROFILE_DESKTOP; ++profile) {
        const ControllerProfile& c = CONTROLLER_PROFILES[profile];
        const std::vector<ParamListRow> rows = mapping_rows(c, false);
        ASSERT_EQ(rows.size(), MAPPING_ROW_MAX + 1);
        const std::string all = all_values(rows);
        for (std::string_view control : {c.navigate, c.edit, c.opt, c.screen_hop, c.play, c.audition, c.slice, c.clear})
            EXPECT_NE(all.find(control), std::string::npos) << int(profile) << " " << control;
        for (KeyRole role : {KeyRole::MicRecord, KeyRole::Save, KeyRole::Export, KeyRole::AutoSlice,
                             KeyRole::NewProject, KeyRole::CloseOverlay})
            EXPECT_NE(all.find("KEY " + keys_for(role)), std::string::npos) << int(profile) << " " << keys_for(role);
        for (const CtrlBinding& b : CTRL_BINDINGS)
            EXPECT_NE(all.find("CTRL+" + std::string(key_name(b.key))), std::string::npos) << int(profile);
    }
    const std::string deck = all_values(mapping_rows(CONTROLLER_PROFILES[3], false));
    EXPECT_NE(deck.find("Hold [L1/R1] + D-PAD -> Shows 2D Minimap"), std::string::npos) << deck;
    EXPECT_NE(deck.find("[SQ]+[CROSS] or [BACKSPACE/DEL] -> Clear value"), std::string::npos) << deck;
}

TEST(MappingScreen, DrawsEveryRowOfTheActiveProfileWhereTheyFit) {
    for (uint8_t profile = 0; profile < NUM_GLYPH_PROFILES; ++profile) {
        TrackerModel model;
        RecordingPainter p;
        draw_mapping_screen_for_profile(p, {0, 0, 3000, 1400}, model, profile);
        const ControllerProfile& c = CONTROLLER_PROFILES[profile];
        for (const ParamListRow& row : mapping_rows(c, profile == GLYPH_PROFILE_DESKTOP)) {
            EXPECT_NE(p.find_text(row.label), nullptr) << int(profile) << " " << row.label;
            EXPECT_NE(p.find_text(row.value), nullptr) << int(profile) << " " << row.value;
        }
        EXPECT_NE(p.find_text("CONTROLLER MAPPINGS & SHORTCUTS   [" + std::string(c.name) +
                              "]   (LEFT/RIGHT: SWITCH PROFILE)"),
                  nullptr);
        EXPECT_NE(p.find_text("HARDWARE PROFILE: " + std::string(c.platform) + "  |  VULKAN FORCED"), nullptr);
        EXPECT_NE(p.find_text("LEFT/RIGHT OR [G]: CYCLE PROFILES  |  SHIFT+RIGHT: PROJECT"), nullptr);
    }
}

// On a small window the rows scroll with the cursor, as the browsers do.
TEST(MappingScreen, RowsThatDoNotFitScrollWithTheCursor) {
    TrackerModel model;
    const Rect small{6, 56, 628, 300};
    RecordingPainter top;
    draw_mapping_screen_for_profile(top, small, model, GLYPH_PROFILE_DESKTOP);
    EXPECT_NE(top.find_text("ACTIVE CONTROLLER PROFILE"), nullptr);
    EXPECT_EQ(top.find_text("THEME COLOR CUSTOMIZATION"), nullptr);

    model.mapping_cursor_row = MAPPING_ROW_MAX;
    RecordingPainter bottom;
    draw_mapping_screen_for_profile(bottom, small, model, GLYPH_PROFILE_DESKTOP);
    EXPECT_EQ(bottom.find_text("ACTIVE CONTROLLER PROFILE"), nullptr);
    const DrawnText* last = bottom.find_text("THEME COLOR CUSTOMIZATION");
    ASSERT_NE(last, nullptr);
    EXPECT_LT(last->at.y, small.bottom());
}

TEST(MappingScreen, WithoutSteamInputTheDesktopProfileIsShown) {
    TrackerModel model;
    EXPECT_EQ(active_glyph_profile(model), GLYPH_PROFILE_DESKTOP);
}

}  // namespace
}  // namespace kilnmoth
