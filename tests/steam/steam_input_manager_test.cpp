/*
 * Drives SteamInputManager against a fake Steam client whose state the tests set up and read back.
 * The fixture supplies a loader that wraps the shared FakeSteamState, or returns null to imitate a
 * missing library. Creation tests check the order of start-up calls, the app ids and the first
 * glyph profile. Poll tests set which actions are held, poll once, and compare the returned
 * actions and held flags. The manager acts on changes between polls, so many tests insert an empty
 * poll to release everything before the next step.
 */
#include "steam/steam_input_manager.h"

#include <gtest/gtest.h>

#include "fake_steam_api.h"
#include "fakes/fake_environment.h"
#include "steam/glyph_profile.h"

namespace kilnmoth {
namespace {

constexpr SteamHandle PAD = 0xAB01;
constexpr SteamHandle SECOND_PAD = 0xAB02;
constexpr int PS5_TYPE = 13;
constexpr int XBOX_ONE_TYPE = 3;

class SteamInputManagerTest : public ::testing::Test {
  protected:
    // HOME is the base of the absolute manifest path that the creation test expects,
    // /home/deck/kilnmoth/steam_input_manifest.vdf.
    SteamInputManagerTest() { env.vars["HOME"] = "/home/deck"; }

    // The lambda captures the fixture, so a manager must not call it after the test ends. Loads
    // are counted before the library check, so a failed attempt counts too. A new FakeSteamApi is
    // made per load, but they share one state.
    SteamApiLoader loader() {
        return [this]() -> std::unique_ptr<SteamApi> {
            ++loads;
            if (!library_present) return nullptr;
            return std::make_unique<FakeSteamApi>(steam);
        };
    }
    std::unique_ptr<SteamInputManager> make() {
        return std::make_unique<SteamInputManager>(env, loader(), glyph);
    }
    // The force variable makes the manager start Steam without an app id in the environment. It
    // stays set for later managers in the same test. The check is EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    std::unique_ptr<SteamInputManager> make_connected() {
        env.vars["KILNMOTH_FORCE_STEAM_INIT"] = "1";
        auto manager = make();
        EXPECT_TRUE(manager->has_steam_connection());
        return manager;
    }
    // One poll with exactly these actions held.
    SteamInputPoll poll_with(SteamInputManager& m, std::set<std::string> pressed, SteamStickData stick = {}) {
        // The whole set is replaced, so an action left out counts as released, and a call without
        // a stick value centres the stick.
        steam->pressed = std::move(pressed);
        steam->stick = stick;
        const SteamPollResult polled = m.poll_events(glyph);
        held = polled.held;
        return polled.actions;
    }

    FakeEnvironment env;
    // Shared with the fake API objects, so the recorded calls can still be read after the manager
    // and its API are gone.
    std::shared_ptr<FakeSteamState> steam = std::make_shared<FakeSteamState>();
    bool library_present = true;
    int loads = 0;
    GlyphProfileChoice glyph;              // the model's value, which the manager sets
    std::optional<HeldControlFlags> held;  // what the last poll_with found held
};

// The expected result when one direction acts without modifiers. The other fields keep their
// defaults, so comparing with it also proves that nothing else fired.
SteamInputPoll plain(uint8_t direction) {
    SteamInputPoll p;
    p.any_action = true;
    p.dir_plain = direction;
    return p;
}

TEST_F(SteamInputManagerTest, WithoutStartConditionsNothingIsLoadedAndPollsAreEmpty) {
    auto m = make();
    // The loader itself was not called, so the library is not even looked for. The manifest is
    // written all the same, since that step does not depend on Steam.
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(m->has_steam_connection());
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_DESKTOP);
    EXPECT_FALSE(glyph.manual);
    EXPECT_TRUE(env.files.contains("steam_input_manifest.vdf"));

    const SteamPollResult polled = m->poll_events(glyph);
    EXPECT_EQ(polled.actions, SteamInputPoll{});
    EXPECT_FALSE(polled.held.has_value());  // the flags the keyboard set stay as they are
    EXPECT_FALSE(env.vars.contains("SteamAppId"));
}

TEST_F(SteamInputManagerTest, CreationSetsIdsAndRegistersTheActionSetInOrder) {
    // The leading plus sign is accepted and the id is written back as plain digits, "570", to both
    // variables.
    env.vars["SteamAppId"] = "+570";
    steam->controllers = {PAD, SECOND_PAD};
    steam->input_types = {{PAD, PS5_TYPE}, {SECOND_PAD, XBOX_ONE_TYPE}};
    auto m = make();
    ASSERT_TRUE(m->has_steam_connection());
    EXPECT_EQ(env.vars["SteamAppId"], "570");
    EXPECT_EQ(env.vars["SteamGameId"], "570");

    // The order matters: the manifest is handed over before the first frame, and that frame runs
    // before any handle is looked up. Controllers come last because activating the set needs its
    // handle.
    const std::vector<std::string> expected = {"init",
                                               "input_init:1",
                                               "manifest",
                                               "run_frame",
                                               "lookup:set:TrackerCore",
                                               "lookup:digital:up",
                                               "lookup:digital:down",
                                               "lookup:digital:left",
                                               "lookup:digital:right",
                                               "lookup:digital:edit",
                                               "lookup:digital:opt",
                                               "lookup:digital:shift",
                                               "lookup:digital:play",
                                               "lookup:digital:preview_note",
                                               "lookup:digital:step_slice",
                                               "lookup:digital:new_project",
                                               "lookup:digital:save_project",
                                               "lookup:digital:export_audio",
                                               "lookup:analog:navigate_stick",
                                               "controllers"};
    EXPECT_EQ(steam->calls, expected);
    EXPECT_EQ(steam->manifest_path, "/home/deck/kilnmoth/steam_input_manifest.vdf");
    // Two controllers are connected but only the first gets the action set, and its type alone
    // picks the profile.
    ASSERT_EQ(steam->activations.size(), 1u);
    EXPECT_EQ(steam->activations[0], std::make_pair(PAD, steam->handles["set:TrackerCore"]));
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_PLAYSTATION);  // the first controller's type
    EXPECT_FALSE(glyph.manual);
}

TEST_F(SteamInputManagerTest, AppIdFallsBackTo480) {
    // The game id is not used as a second source: 99 is overwritten along with the app id that is
    // not a number.
    env.vars["SteamGameId"] = "99";
    env.vars["SteamAppId"] = "spacewar";
    auto m = make();
    EXPECT_EQ(env.vars["SteamAppId"], "480");
    EXPECT_EQ(env.vars["SteamGameId"], "480");
}

TEST_F(SteamInputManagerTest, NoControllerAtCreationKeepsThePlatformProfile) {
    // Marks the platform as FEX. With no controller to ask for its type, the profile chosen from
    // the platform stays.
    env.vars["FEX_ROOTFS"] = "/rootfs";
    auto m = make_connected();
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_BRAMBLEOS);
    EXPECT_TRUE(steam->activations.empty());
}

TEST_F(SteamInputManagerTest, ManifestPathOnlyHandedOverWhenTheFileExists) {
    // The failed write leaves no manifest on disk. Start-up goes on without the path, and the
    // first frame still runs.
    env.fail_writes = true;
    auto m = make_connected();
    EXPECT_FALSE(steam->manifest_path.has_value());
    EXPECT_EQ(steam->count("run_frame"), 1);
}

TEST_F(SteamInputManagerTest, RefusedStartOrMissingLibraryMeansNoConnection) {
    // An app id is enough to make the manager try to start, so both failures below happen after
    // that decision.
    env.vars["SteamAppId"] = "480";
    steam->init_succeeds = false;
    auto refused = make();
    EXPECT_FALSE(refused->has_steam_connection());
    EXPECT_EQ(steam->shutdowns, 0);  // a refused start is not shut down
    EXPECT_EQ(steam->count("input_init:1"), 0);

    library_present = false;
    auto missing = make();
    EXPECT_FALSE(missing->has_steam_connection());
    const SteamPollResult polled = missing->poll_events(glyph);
    EXPECT_EQ(polled.actions, SteamInputPoll{});
    EXPECT_FALSE(polled.held.has_value());
}

TEST_F(SteamInputManagerTest, DroppingTheManagerShutsSteamDownOnce) {
    auto m = make_connected();
    EXPECT_EQ(steam->shutdowns, 0);
    m.reset();
    // The count is read after the manager is destroyed, which works because the fixture keeps the
    // state alive.
    EXPECT_EQ(steam->shutdowns, 1);
}

TEST_F(SteamInputManagerTest, PollPumpsRunsAFrameAndOverwritesHeldFlags) {
    auto m = make_connected();
    steam->controllers = {PAD};
    // Drops the calls made during creation so that the list below holds one poll only.
    steam->calls.clear();

    const SteamInputPoll p = poll_with(*m, {"opt", "down"}, {0.0f, 0.0f});
    HeldControlFlags expected;  // all eight, the ones released included
    expected.opt_held = expected.down_held = true;
    EXPECT_EQ(held, expected);
    // Both actions go down in the same poll, and OPT already routes the direction. A modifier
    // therefore need not be held from an earlier poll.
    EXPECT_EQ(p.dir_opt, STEAM_DIRECTION_DOWN);

    // Callbacks are pumped and a frame is run before anything is read, so the reads see fresh
    // data. The exact comparison also shows that no action is read twice.
    const std::vector<std::string> reads = {"pump",
                                            "run_frame",
                                            "controllers",
                                            "read:edit",
                                            "read:opt",
                                            "read:shift",
                                            "read:play",
                                            "read:navigate_stick",
                                            "read:up",
                                            "read:down",
                                            "read:left",
                                            "read:right",
                                            "read:preview_note",
                                            "read:step_slice",
                                            "read:new_project",
                                            "read:save_project",
                                            "read:export_audio"};
    EXPECT_EQ(steam->calls, reads);
    // No controller was there at creation, so this one activation was made by the poll itself.
    ASSERT_EQ(steam->activations.size(), 1u);
    EXPECT_EQ(steam->activations[0].first, PAD);
}

TEST_F(SteamInputManagerTest, NoControllerPollIsEmptyAndChangesNothing) {
    auto m = make_connected();
    steam->controllers = {PAD};
    EXPECT_TRUE(poll_with(*m, {"play"}).play);

    steam->controllers.clear();
    EXPECT_EQ(poll_with(*m, {}), SteamInputPoll{});
    EXPECT_FALSE(held.has_value());

    // The PLAY state read before the gap still counts: still held, so no second play.
    steam->controllers = {PAD};
    EXPECT_FALSE(poll_with(*m, {"play"}).any_action);
}

// Press, hold, release, press: only the two polls where PLAY goes from up to down give an action.
// Without the release in the third poll the fourth would stay silent.
TEST_F(SteamInputManagerTest, HeldPlayActsOnce) {
    auto m = make_connected();
    steam->controllers = {PAD};
    SteamInputPoll first = poll_with(*m, {"play"});
    EXPECT_TRUE(first.play);
    EXPECT_TRUE(first.any_action);
    EXPECT_EQ(poll_with(*m, {"play"}), SteamInputPoll{});
    EXPECT_EQ(poll_with(*m, {}), SteamInputPoll{});
    EXPECT_TRUE(poll_with(*m, {"play"}).play);
}

// A tap is EDIT going down without OPT. Clear needs both held and at least one of them newly
// pressed, in whichever order, and it suppresses the tap in that poll. When EDIT comes first, its
// tap has already been reported before the clear.
TEST_F(SteamInputManagerTest, EditAndOptGiveTapOrClear) {
    auto m = make_connected();
    steam->controllers = {PAD};

    SteamInputPoll tap = poll_with(*m, {"edit"});
    EXPECT_TRUE(tap.tap);
    EXPECT_FALSE(tap.clear);
    // Releases EDIT so that the next sequence starts with a fresh press.
    poll_with(*m, {});

    // OPT held, then EDIT pressed.
    EXPECT_FALSE(poll_with(*m, {"opt"}).any_action);  // OPT alone does nothing
    SteamInputPoll clear = poll_with(*m, {"opt", "edit"});
    EXPECT_TRUE(clear.clear);
    EXPECT_FALSE(clear.tap);
    poll_with(*m, {});

    // EDIT held, then OPT pressed.
    EXPECT_TRUE(poll_with(*m, {"edit"}).tap);
    SteamInputPoll late = poll_with(*m, {"edit", "opt"});
    EXPECT_TRUE(late.clear);
    EXPECT_FALSE(late.tap);
    poll_with(*m, {});

    // Both in the same poll.
    SteamInputPoll both = poll_with(*m, {"edit", "opt"});
    EXPECT_TRUE(both.clear);
    EXPECT_FALSE(both.tap);
}

TEST_F(SteamInputManagerTest, DirectionPriorityAndModifierRouting) {
    auto m = make_connected();
    steam->controllers = {PAD};
    // One direction acts per poll even when several go down together. The three checks show Right
    // beating Up, Left beating Down and Up, and Down beating Up.
    EXPECT_EQ(poll_with(*m, {"up", "right"}), plain(STEAM_DIRECTION_RIGHT));
    poll_with(*m, {});
    EXPECT_EQ(poll_with(*m, {"up", "down", "left"}), plain(STEAM_DIRECTION_LEFT));
    poll_with(*m, {});
    EXPECT_EQ(poll_with(*m, {"up", "down"}), plain(STEAM_DIRECTION_DOWN));
    poll_with(*m, {});

    struct Case {
        std::set<std::string> modifiers;
        // A member pointer lets one loop body check whichever output field the case names.
        uint8_t SteamInputPoll::*slot;
    };
    // The combinations fix the precedence of modifiers: SHIFT wins over EDIT and OPT, and EDIT
    // wins over OPT.
    for (const Case& c :
         {Case{{"shift"}, &SteamInputPoll::dir_shift},
          Case{{"shift", "edit", "opt"}, &SteamInputPoll::dir_shift},
          Case{{"edit"}, &SteamInputPoll::dir_edit}, Case{{"edit", "opt"}, &SteamInputPoll::dir_edit},
          Case{{"opt"}, &SteamInputPoll::dir_opt}}) {
        poll_with(*m, c.modifiers);  // modifiers first, so only the direction goes down next
        std::set<std::string> with_up = c.modifiers;
        with_up.insert("up");
        const SteamInputPoll p = poll_with(*m, with_up);
        EXPECT_EQ(p.*c.slot, STEAM_DIRECTION_UP);
        // The comparisons are added as 0 or 1, so a sum of 1 means the direction went into a
        // single slot and was not copied to another.
        EXPECT_EQ((p.dir_shift != STEAM_NO_DIRECTION) + (p.dir_edit != STEAM_NO_DIRECTION) +
                      (p.dir_opt != STEAM_NO_DIRECTION) + (p.dir_plain != STEAM_NO_DIRECTION),
                  1);
        poll_with(*m, {});
    }
}

TEST_F(SteamInputManagerTest, StickCountsPastThresholdAndDoesNotRepeat) {
    auto m = make_connected();
    steam->controllers = {PAD};
    EXPECT_EQ(poll_with(*m, {}, {0.0f, 0.55f}), SteamInputPoll{});  // strictly past 0.55
    // Positive y is up. The change from 0.55 to 0.56 crosses the limit and counts as a press;
    // going on to 1.0 stays on the same side, so nothing new is reported.
    EXPECT_EQ(poll_with(*m, {}, {0.0f, 0.56f}), plain(STEAM_DIRECTION_UP));
    EXPECT_TRUE(held.value().up_held);
    EXPECT_EQ(poll_with(*m, {}, {0.0f, 1.0f}), SteamInputPoll{});  // held: no repeat
    poll_with(*m, {}, {});

    // Up button held, then the stick pushed up too: nothing new. Release both, push again: Up once.
    EXPECT_EQ(poll_with(*m, {"up"}), plain(STEAM_DIRECTION_UP));
    EXPECT_EQ(poll_with(*m, {"up"}, {0.0f, 0.9f}), SteamInputPoll{});
    EXPECT_EQ(poll_with(*m, {}, {}), SteamInputPoll{});
    EXPECT_EQ(poll_with(*m, {}, {0.0f, 0.9f}), plain(STEAM_DIRECTION_UP));
    poll_with(*m, {}, {});

    // The limit applies to the size of the deflection: -0.56 on y gives Down and -0.56 on x gives
    // Left.
    EXPECT_EQ(poll_with(*m, {}, {0.0f, -0.56f}), plain(STEAM_DIRECTION_DOWN));
    poll_with(*m, {}, {});
    EXPECT_EQ(poll_with(*m, {}, {-0.56f, 0.0f}), plain(STEAM_DIRECTION_LEFT));
    poll_with(*m, {}, {});
    EXPECT_EQ(poll_with(*m, {}, {0.7f, 0.7f}), plain(STEAM_DIRECTION_RIGHT));  // diagonal: Right wins
    // The held flags keep both halves of the diagonal, although only Right was reported as an
    // action.
    EXPECT_TRUE(held.value().up_held);
    EXPECT_TRUE(held.value().right_held);
}

TEST_F(SteamInputManagerTest, OnceActionsFireOnPressOnly) {
    auto m = make_connected();
    steam->controllers = {PAD};
    struct Case {
        const char* action;
        bool SteamInputPoll::*field;
    };
    for (const Case& c :
         {Case{"preview_note", &SteamInputPoll::preview}, Case{"step_slice", &SteamInputPoll::slice},
          Case{"new_project", &SteamInputPoll::new_project}, Case{"save_project", &SteamInputPoll::save},
          Case{"export_audio", &SteamInputPoll::export_audio}}) {
        // The whole result is compared, so a press that set a second field would fail too. The
        // repeated poll then shows that holding does nothing, and the empty one releases the
        // action before the next case.
        SteamInputPoll expected;
        expected.any_action = true;
        expected.*c.field = true;
        EXPECT_EQ(poll_with(*m, {c.action}), expected) << c.action;
        EXPECT_EQ(poll_with(*m, {c.action}), SteamInputPoll{}) << c.action;
        poll_with(*m, {});
    }
}

TEST_F(SteamInputManagerTest, PreviewModeFollowsShift) {
    auto m = make_connected();
    steam->controllers = {PAD};
    EXPECT_EQ(poll_with(*m, {"preview_note"}).preview_mode, 0);
    // SHIFT alone produces no preview; it goes down one poll early so that preview_note is the
    // only new press afterwards.
    poll_with(*m, {"shift"});
    const SteamInputPoll p = poll_with(*m, {"shift", "preview_note"});
    EXPECT_TRUE(p.preview);
    EXPECT_EQ(p.preview_mode, 1);
    poll_with(*m, {});
    // SHIFT is held here as well, yet the mode stays 0 because this press is a slice and not a
    // preview.
    const SteamInputPoll s = poll_with(*m, {"shift", "step_slice"});
    EXPECT_TRUE(s.slice);
    EXPECT_EQ(s.preview_mode, 0);  // only meaningful with preview
}

TEST_F(SteamInputManagerTest, ProfileFollowsControllerUntilChosenByHand) {
    auto m = make_connected();
    steam->controllers = {PAD};
    steam->input_types[PAD] = PS5_TYPE;
    poll_with(*m, {});
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_PLAYSTATION);
    // The handle is unchanged and only its type differs, so the manager has to ask for the type
    // again at each poll instead of remembering it per handle.
    steam->input_types[PAD] = XBOX_ONE_TYPE;
    poll_with(*m, {});
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_XBOX);

    // Cycling forward from the Xbox profile gives PlayStation and marks the choice as manual.
    glyph.cycle(true);  // the G key
    EXPECT_TRUE(glyph.manual);
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_PLAYSTATION);
    // Type 8 maps to profile 4 in the table test below, so an automatic update would be visible
    // here.
    steam->input_types[PAD] = 8;  // a Joy-Con pair now
    poll_with(*m, {});
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_PLAYSTATION);
}

TEST(GlyphProfile, InputTypeTable) {
    // The index is the input type: 3 gives 2 and 13 gives 3, for example. Numbers beyond the
    // table, such as 1000, fall back to the Steam Deck profile.
    const uint8_t expected[] = {0, 0, 2, 2, 2, 3, 0, 0, 4, 4, 4, 0, 3, 3, 0, 0, 0};
    for (int type = 0; type < 17; ++type) {
        EXPECT_EQ(glyph_profile_for_input_type(type), expected[type]) << type;
    }
    EXPECT_EQ(glyph_profile_for_input_type(1000), GLYPH_PROFILE_STEAM_DECK);
}

TEST_F(SteamInputManagerTest, GamepadFallbackOnlyFromTheDesktopProfile) {
    auto m = make();
    m->sync_gamepad_fallback_state(false, glyph);
    // No gamepad means no change. Only the move from the desktop profile to the Steam Deck one
    // happens, and it does not count as a manual choice.
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_DESKTOP);
    m->sync_gamepad_fallback_state(true, glyph);
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_STEAM_DECK);
    m->sync_gamepad_fallback_state(false, glyph);  // unplugging does not switch back
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_STEAM_DECK);
    EXPECT_FALSE(glyph.manual);

    // Creating a manager puts the desktop profile back into glyph, so the two cycles start from
    // there. They return to the same number but leave the manual mark, and that mark alone blocks
    // the fallback.
    auto manual = make();
    glyph.cycle(true);
    glyph.cycle(false);  // back at 5, but chosen by hand
    manual->sync_gamepad_fallback_state(true, glyph);
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_DESKTOP);

    auto connected = make_connected();  // no controller seen: still on the desktop profile
    ASSERT_EQ(glyph.profile, GLYPH_PROFILE_DESKTOP);
    // A live Steam connection also blocks the fallback, even though the desktop profile is in use.
    connected->sync_gamepad_fallback_state(true, glyph);
    EXPECT_EQ(glyph.profile, GLYPH_PROFILE_DESKTOP);
}

}  // namespace
}  // namespace kilnmoth
