/*
 * Checks TrackerModel's device-related actions with and without the optional state they work on.
 * Without it, the actions change nothing and queue nothing; with a glyph profile set, sideways
 * moves and edits on the Mapping screen cycle it and mark it as manual. The wrap-around is tested
 * on GlyphProfileChoice alone.
 */
#include <gtest/gtest.h>

#include "state/tracker_model.h"

namespace kilnmoth {
namespace {

// A model on its own (a test's, a headless export's) reads no device and asks nothing of one.
TEST(DeviceActions, AModelWithoutDevicesIgnoresThem) {
    TrackerModel m;
    EXPECT_FALSE(m.devices.mic.has_value());
    EXPECT_FALSE(m.devices.midi.has_value());
    EXPECT_FALSE(m.glyph_profile.has_value());
    m.active_screen = ScreenId::Mapping;
    // This and the next two calls would cycle a glyph profile if there were one; none of them may
    // create it.
    m.move_cursor(Direction::Right);
    m.tap_edit();
    m.edit_step(-1);
    m.cycle_output_port();
    m.toggle_mic_recording();
    m.trigger_virtual_midi_input();
    EXPECT_FALSE(m.glyph_profile.has_value());
    EXPECT_TRUE(m.pending_commands.empty());
    EXPECT_TRUE(m.device_requests.empty());
}

TEST(DeviceActions, TheMappingScreenCyclesTheGlyphProfileAndMakesItTheUsers) {
    TrackerModel m;
    const uint8_t start = GLYPH_PROFILE_XBOX;
    m.glyph_profile = GlyphProfileChoice{start, false};  // as Steam Input set it
    m.active_screen = ScreenId::Mapping;
    m.move_cursor(Direction::Right);
    EXPECT_EQ(m.glyph_profile->profile, cycled_glyph_profile(start, true));
    EXPECT_TRUE(m.glyph_profile->manual);
    // Left undoes the earlier Right and returns to start, so the edit step after it lands one
    // before start.
    m.move_cursor(Direction::Left);
    m.edit_step(-1);  // EDIT + Left
    EXPECT_EQ(m.glyph_profile->profile, cycled_glyph_profile(start, false));
    // A tap cycles forward, from one before start back to start.
    m.tap_edit();
    EXPECT_EQ(m.glyph_profile->profile, start);
    m.move_cursor(Direction::Down);  // rows do not cycle
    EXPECT_EQ(m.glyph_profile->profile, start);
    EXPECT_EQ(m.cursors[ScreenId::Mapping].row, 1u);
}

TEST(GlyphProfileChoice, CyclingWrapsBothWaysAndSticks) {
    GlyphProfileChoice glyph;
    ASSERT_EQ(glyph.profile, GLYPH_PROFILE_DESKTOP);
    glyph.cycle(true);
    EXPECT_EQ(glyph.profile, 0);
    EXPECT_TRUE(glyph.manual);
    glyph.cycle(false);
    // Stepping back from 0 gives 5, so the profiles wrap between those two ends.
    EXPECT_EQ(glyph.profile, 5);
    glyph.cycle(false);
    EXPECT_EQ(glyph.profile, 4);
}

}  // namespace
}  // namespace kilnmoth
