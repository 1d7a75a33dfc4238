/*
 * Checks how one Steam poll changes a tracker model. Each test applies a poll to one model, brings
 * a reference model to the wanted state directly, and compares snapshots of the two, so a poll
 * that does extra work fails just like one that does too little. The table states the expected
 * result as model operations, which keeps the cases free of literal cell values.
 */
#include <gtest/gtest.h>

#include "input/apply_steam_input_poll.h"
#include "support/input_test_support.h"

namespace kilnmoth {
namespace {

using testing::centred_model;
using testing::ready_model;
using testing::snapshot;

// A poll carrying just preview_mode leaves the splash up. The second poll holds both a tap and a
// direction, yet the model must match an untouched one: the input that dismisses the splash is
// used up by it.
TEST(SteamPollSplash, AnyActionOnlyDismisses) {
    TrackerModel model = centred_model();
    model.splash_visible = true;
    apply_steam_input_poll(model, {.preview_mode = 1});
    EXPECT_TRUE(model.splash_visible);

    const TrackerModel reference = centred_model();  // the same model with the splash gone
    apply_steam_input_poll(model, {.tap = true, .dir_plain = STEAM_DIRECTION_DOWN});
    EXPECT_EQ(snapshot(model), snapshot(reference));
}

// Each case: the poll and the model operations it must amount to.
struct SteamCase {
    const char* name;
    SteamInputPoll poll;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*expected)(TrackerModel&);
};

TEST(SteamPollApply, RunsTheTabledOperations) {
    const SteamCase cases[] = {
        {"tap", {.tap = true}, [](TrackerModel& m) { m.tap_edit(); }},
        {"clear wins over tap", {.tap = true, .clear = true}, [](TrackerModel& m) { m.clear_cell(); }},
        {"shift direction",
         {.dir_shift = STEAM_DIRECTION_RIGHT},
         [](TrackerModel& m) { m.navigate_screen(Direction::Right); }},
        {"edit direction",
         {.dir_edit = STEAM_DIRECTION_UP},
         [](TrackerModel& m) { m.edit_direction(Direction::Up); }},
        {"opt direction",
         {.dir_opt = STEAM_DIRECTION_LEFT},
         [](TrackerModel& m) { m.opt_direction(Direction::Left); }},
        {"plain direction",
         {.dir_plain = STEAM_DIRECTION_DOWN},
         [](TrackerModel& m) { m.move_cursor(Direction::Down); }},
        {"only the first direction acts",
         {.dir_edit = STEAM_DIRECTION_UP, .dir_plain = STEAM_DIRECTION_DOWN},
         [](TrackerModel& m) { m.edit_direction(Direction::Up); }},
        {"tap then move",
         {.tap = true, .dir_plain = STEAM_DIRECTION_RIGHT},
         [](TrackerModel& m) {
             m.tap_edit();
             m.move_cursor(Direction::Right);
         }},
    };
    for (const SteamCase& c : cases) {
        // Fresh models for each case keep one case's edits out of the next.
        TrackerModel model = centred_model();
        TrackerModel reference = centred_model();
        apply_steam_input_poll(model, c.poll);
        c.expected(reference);
        EXPECT_EQ(snapshot(model), snapshot(reference)) << c.name;
    }
}

}  // namespace
}  // namespace kilnmoth
