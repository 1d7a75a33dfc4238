/*
 * Pins what a default-constructed model holds before any input: the Song screen, zeroed
 * selections, the starting text lines and empty queues.
 */
#include "state/tracker_model.h"

#include <gtest/gtest.h>

namespace kilnmoth {
namespace {

TEST(FreshModel, StartsOnSongWithEverythingAtZero) {
    const TrackerModel m;
    EXPECT_EQ(m.active_screen, ScreenId::Song);
    EXPECT_EQ(m.project, ProjectData{});
    EXPECT_EQ(m.active_track, 0u);
    EXPECT_EQ(m.active_chain, 0);
    EXPECT_EQ(m.active_instrument, 0);
    EXPECT_EQ(m.cursors[ScreenId::Song].row, 0u);
    EXPECT_EQ(m.cursors[ScreenId::Mapping].row, 0u);
    EXPECT_FALSE(m.hex_entry_pending);
    EXPECT_EQ(m.last_entered_value, 0);
    EXPECT_EQ(m.new_song_counter, 1);
    EXPECT_FALSE(m.playing);
    EXPECT_TRUE(m.splash_visible);
    // The splash shows without a start time; tick_ui_visuals keeps it up until one is set and 5100
    // ms have passed.
    EXPECT_FALSE(m.splash_started.has_value());
    EXPECT_FALSE(m.overlay_open());
    EXPECT_EQ(m.browser_dir, std::filesystem::path("samples"));
    EXPECT_EQ(m.project_list, std::vector<std::string>{"CHIP_SYNTH_16"});
    EXPECT_EQ(m.status_line, "READY");
    EXPECT_EQ(m.activity_line,
              "READY ([P]: PREVIEW | [O]: SLICE | [M]: MIDI IN | [N]: NEW | [S]: SAVE | [W]: EXPORT)");
    EXPECT_TRUE(m.instrument_message.empty());
    EXPECT_TRUE(m.pending_commands.empty());
    // Capacity matters besides emptiness: 1024 commands can be queued before the storage has to
    // grow.
    EXPECT_GE(m.pending_commands.capacity(), 1024u);
    EXPECT_TRUE(m.pending_uploads.empty());
}

}  // namespace
}  // namespace kilnmoth
