/*
 * Checks that a single button flag or a single direction is enough for a poll to count as having
 * an action, while an empty poll or preview_mode alone is not.
 */
#include "steam/steam_input_poll.h"

#include <gtest/gtest.h>

namespace kilnmoth {
namespace {

TEST(SteamPollAction, EveryFlagAndDirectionCountsButPreviewModeAlone) {
    EXPECT_FALSE(steam_poll_has_action({}));
    EXPECT_FALSE(steam_poll_has_action({.preview_mode = 1}));
    // Each entry sets one field, so no other field can hide one that is ignored.
    const SteamInputPoll with_action[] = {
        {.play = true},
        {.tap = true},
        {.clear = true},
        {.preview = true},
        {.slice = true},
        {.new_project = true},
        {.save = true},
        {.export_audio = true},
        {.dir_shift = STEAM_DIRECTION_UP},
        {.dir_edit = STEAM_DIRECTION_DOWN},
        {.dir_opt = STEAM_DIRECTION_LEFT},
        {.dir_plain = STEAM_DIRECTION_RIGHT},
    };
    for (const SteamInputPoll& poll : with_action) EXPECT_TRUE(steam_poll_has_action(poll));
}

}  // namespace
}  // namespace kilnmoth
