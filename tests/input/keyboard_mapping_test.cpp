/*
 * Sends single key events with the default bindings into an input system and checks both the
 * handled result and what happened to the model. Many tests build a second model, run the expected
 * operations on it directly and compare the two, so the expectation is written as model calls and
 * not as field values. Held flags live in the input system and outlast an event, which is why
 * tests take a fresh rig or set the flags themselves before sending a key. The later tests send
 * short sequences, where overlays, digits or the splash make one key depend on what came before.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <variant>

#include "input/input_system.h"
#include "input/key_event.h"
#include "state/export_actions.h"
#include "state/project_actions.h"
#include "support/input_test_support.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::InputRig;
using testing::ready_model;
using testing::snapshot;
using testing::TempWorkingDir;
using testing::with_sampler_instruments;

// Filled by position, so these helpers depend on the order of the first KeyEvent fields: key,
// state, then the repeat mark.
KeyEvent press(PhysicalKey k) {
    return {k, KeyState::Pressed, false};
}
// An auto-repeat is a Pressed event with the third value set; it is not a state of its own.
KeyEvent repeat(PhysicalKey k) {
    return {k, KeyState::Pressed, true};
}
KeyEvent release(PhysicalKey k) {
    return {k, KeyState::Released, false};
}

// One key event on a ready Song-screen model: whether it is handled, and what the model must look
// like afterwards, stated as the model operation(s) it should have run.
struct KeyCase {
    std::string name;
    // Copied straight into the input system, so no press of the modifier is sent and the model
    // sees only the event under test.
    HeldControlFlags held_before;
    KeyEvent event;
    // Checked apart from the model change: a key can be handled and change nothing, as X does when
    // pressed alone.
    bool handled;
    // Taking the model by reference lets a case name the exact operation. With nullptr the
    // reference stays as built, so the event must leave the model as it was.
    void (*expected)(TrackerModel&);  // applied to a reference model; nullptr: no change
    // Clearing an empty cell would look the same as doing nothing, so the clear cases start from a
    // filled one.
    bool cell_filled = false;         // the cell under the cursor holds 05 (so a clear shows)
};

class KeyboardTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyboardTable, HandlesAndActsAsTabled) {
    const KeyCase& c = GetParam();
    InputRig rig;
    rig.input.held = c.held_before;
    // Builds the starting model anew on each call. It is called twice so that the pressed model
    // and the reference begin equal without sharing anything.
    auto base = [&c] {
        TrackerModel m = with_sampler_instruments(ready_model());
        m.cursors[ScreenId::Song].row = 4;  // room to move in every direction
        m.cursors[ScreenId::Song].col = 4;
        // The cursor fields are written directly above, so the active track is set by a call of
        // its own to the same number, 4.
        m.select_track(4);
        if (c.cell_filled) m.song_cell_at_cursor() = uint8_t{0x05};
        return m;
    };
    TrackerModel model = base();
    TrackerModel reference = base();

    // Only this model sees the key. The reference is changed by the expected operation alone.
    EXPECT_EQ(rig.input.handle_key_event(c.event, model), c.handled);
    if (c.expected != nullptr) c.expected(reference);
    // The held flags belong to the input system and are not part of this comparison; they have
    // their own test below.
    EXPECT_EQ(snapshot(model), snapshot(reference));
}

// Starting states for the table. Each names the controls already down when the event arrives, and
// the flags not listed are false.
constexpr HeldControlFlags NONE{};
constexpr HeldControlFlags SHIFT{.shift_held = true};
constexpr HeldControlFlags EDIT{.edit_held = true};
constexpr HeldControlFlags OPT{.opt_held = true};
constexpr HeldControlFlags EDIT_OPT{.edit_held = true, .opt_held = true};

// Cases worth knowing before changing the key handling: Shift goes before EDIT when an arrow is
// pressed, and EDIT with OPT clears the cell whichever of the two goes down last. Arrows, Delete
// and digits act again on auto-repeat, while Z and Space act only on the first press. Shift or OPT
// blocks digit entry and the press is then unhandled, but EDIT does not block it: F with EDIT held
// still enters 0xF. Plain P previews with 0, and Shift+P gives the same preview as O, with 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardTable,
    ::testing::Values(
        KeyCase{"ArrowDownMoves", NONE, press(PhysicalKey::ArrowDown), true,
                [](TrackerModel& m) { m.move_cursor(Direction::Down); }},
        KeyCase{"ArrowRepeatMovesAgain", NONE, repeat(PhysicalKey::ArrowRight), true,
                [](TrackerModel& m) { m.move_cursor(Direction::Right); }},
        KeyCase{"ArrowReleaseOnlyClearsFlag", NONE, release(PhysicalKey::ArrowUp), true, nullptr},
        KeyCase{"ShiftArrowHopsScreen", SHIFT, press(PhysicalKey::ArrowRight), true,
                [](TrackerModel& m) { m.navigate_screen(Direction::Right); }},
        KeyCase{"EditArrowStepsValue", EDIT, press(PhysicalKey::ArrowUp), true,
                [](TrackerModel& m) { m.edit_direction(Direction::Up); }},
        KeyCase{"OptArrowStepsSelection", OPT, press(PhysicalKey::ArrowLeft), true,
                [](TrackerModel& m) { m.opt_direction(Direction::Left); }},
        KeyCase{"ShiftWinsOverEdit",
                {.shift_held = true, .edit_held = true},
                press(PhysicalKey::ArrowLeft),
                true,
                [](TrackerModel& m) { m.navigate_screen(Direction::Left); }},
        KeyCase{"ZAloneTaps", NONE, press(PhysicalKey::KeyZ), true, [](TrackerModel& m) { m.tap_edit(); }},
        KeyCase{"EnterAloneTaps", NONE, press(PhysicalKey::Enter), true,
                [](TrackerModel& m) { m.tap_edit(); }},
        KeyCase{"ZWithXHeldClears", OPT, press(PhysicalKey::KeyZ), true,
                [](TrackerModel& m) { m.clear_cell(); }, true},
        KeyCase{"ZRepeatDoesNothing", EDIT, repeat(PhysicalKey::KeyZ), true, nullptr},
        KeyCase{"XWithZHeldClears", EDIT, press(PhysicalKey::KeyX), true,
                [](TrackerModel& m) { m.clear_cell(); }, true},
        KeyCase{"AltWithEnterHeldClears", EDIT, press(PhysicalKey::AltRight), true,
                [](TrackerModel& m) { m.clear_cell(); }, true},
        KeyCase{"XAloneOnlyHolds", NONE, press(PhysicalKey::KeyX), true, nullptr},
        KeyCase{"BackspaceClears", NONE, press(PhysicalKey::Backspace), true,
                [](TrackerModel& m) { m.clear_cell(); }, true},
        KeyCase{"DeleteRepeatClears", NONE, repeat(PhysicalKey::Delete), true,
                [](TrackerModel& m) { m.clear_cell(); }, true},
        KeyCase{"DigitEntersNibble", NONE, press(PhysicalKey::Digit7), true,
                [](TrackerModel& m) { m.input_hex_nibble(7); }},
        KeyCase{"NumpadDigitEntersNibble", NONE, press(PhysicalKey::Numpad3), true,
                [](TrackerModel& m) { m.input_hex_nibble(3); }},
        KeyCase{"LetterDigitRepeatEntersNibble", NONE, repeat(PhysicalKey::KeyC), true,
                [](TrackerModel& m) { m.input_hex_nibble(0xC); }},
        KeyCase{"ShiftBlocksDigits", SHIFT, press(PhysicalKey::Digit5), false, nullptr},
        KeyCase{"OptBlocksDigits", OPT, press(PhysicalKey::KeyA), false, nullptr},
        KeyCase{"EditDoesNotBlockDigits", EDIT, press(PhysicalKey::KeyF), true,
                [](TrackerModel& m) { m.input_hex_nibble(0xF); }},
        KeyCase{"DigitReleaseUnhandled", NONE, release(PhysicalKey::Digit1), false, nullptr},
        KeyCase{"EscapeWithNothingOpenUnhandled", NONE, press(PhysicalKey::Escape), false, nullptr},
        KeyCase{"YWithNothingOpenUnhandled", NONE, press(PhysicalKey::KeyY), false, nullptr},
        KeyCase{"UnmappedLetterUnhandled", NONE, press(PhysicalKey::KeyQ), false, nullptr},
        KeyCase{"OtherKeyUnhandled", NONE, press(PhysicalKey::Other), false, nullptr},
        KeyCase{"UnidentifiedKeyUnhandled", NONE, press(PhysicalKey::Unidentified), false, nullptr},
        KeyCase{"SpaceTogglesTransport", NONE, press(PhysicalKey::Space), true,
                [](TrackerModel& m) { m.toggle_transport(); }},
        KeyCase{"SpaceRepeatOnlyHolds", NONE, repeat(PhysicalKey::Space), true, nullptr},
        KeyCase{"PPreviews", NONE, press(PhysicalKey::KeyP), true,
                [](TrackerModel& m) { m.trigger_instrument_preview(0); }},
        KeyCase{"ShiftPPreviewsInSliceMode", SHIFT, press(PhysicalKey::KeyP), true,
                [](TrackerModel& m) { m.trigger_instrument_preview(1); }},
        KeyCase{"OPreviewsInSliceMode", NONE, press(PhysicalKey::KeyO), true,
                [](TrackerModel& m) { m.trigger_instrument_preview(1); }},
        KeyCase{"MPlaysTheVirtualMidiNote", NONE, press(PhysicalKey::KeyM), true,
                [](TrackerModel& m) { m.trigger_virtual_midi_input(); }},
        KeyCase{"ZAndXHeldBothClearOnBackspace", EDIT_OPT, press(PhysicalKey::Backspace), true,
                [](TrackerModel& m) { m.clear_cell(); }, true}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The held flag of every modifier and direction key follows press, repeat and release.
TEST(KeyHeldFlags, FollowPressRepeatAndRelease) {
    // A pointer to a member lets one loop check a different flag for each key.
    struct FlagKey {
        PhysicalKey key;
        bool HeldControlFlags::*flag;
    };
    // Several keys share a flag: both Shift keys set shift_held, Z and Enter set edit_held, and X
    // and either Alt key set opt_held.
    const FlagKey keys[] = {
        {PhysicalKey::ArrowUp, &HeldControlFlags::up_held},
        {PhysicalKey::ArrowDown, &HeldControlFlags::down_held},
        {PhysicalKey::ArrowLeft, &HeldControlFlags::left_held},
        {PhysicalKey::ArrowRight, &HeldControlFlags::right_held},
        {PhysicalKey::ShiftLeft, &HeldControlFlags::shift_held},
        {PhysicalKey::ShiftRight, &HeldControlFlags::shift_held},
        {PhysicalKey::KeyZ, &HeldControlFlags::edit_held},
        {PhysicalKey::Enter, &HeldControlFlags::edit_held},
        {PhysicalKey::KeyX, &HeldControlFlags::opt_held},
        {PhysicalKey::AltLeft, &HeldControlFlags::opt_held},
        {PhysicalKey::AltRight, &HeldControlFlags::opt_held},
        {PhysicalKey::Space, &HeldControlFlags::play_held},
    };
    for (const FlagKey& k : keys) {
        // A fresh rig for each key, so a flag left over from the previous one cannot make a check
        // pass.
        InputRig rig;
        TrackerModel model = ready_model();
        rig.input.handle_key_event(press(k.key), model);
        EXPECT_TRUE(rig.input.held.*k.flag) << static_cast<int>(k.key);
        // A repeat must leave the flag set; a handler that toggled it would fail here.
        rig.input.handle_key_event(repeat(k.key), model);
        EXPECT_TRUE(rig.input.held.*k.flag) << static_cast<int>(k.key);
        rig.input.handle_key_event(release(k.key), model);
        // Compares the whole set and not just the one flag, so a key that also set a second flag
        // and left it on is caught.
        EXPECT_EQ(rig.input.held, HeldControlFlags{}) << static_cast<int>(k.key);
    }
}

// Each action key, pressed, runs its own action: the pressed model matches a reference that ran the
// action directly, and differs from one that ran nothing, so swapped bindings fail. The models have
// what every action needs to show: sampler instruments to slice, a glyph profile that turns, the
// shell's microphone and MIDI router to ask things of; each side runs in a fresh working folder,
// since saving and exporting write files.
TEST(KeyPress, ActionKeysRunTheirActions) {
    // Each call builds a separate model, so the three models used per key start alike and do not
    // affect each other.
    auto equipped = [] {
        TrackerModel m = with_sampler_instruments(ready_model());
        m.glyph_profile = GlyphProfileChoice{};
        m.devices.mic.emplace();
        m.devices.midi.emplace();
        return m;
    };
    // Adds the glyph profile and the device requests to the snapshot, so that keys which act
    // through those two are compared as well. The tuple holds copies and stays valid whatever
    // happens to the model later.
    auto observed = [](const TrackerModel& m) {
        return std::tuple(snapshot(m), m.glyph_profile, m.device_requests);
    };
    // A key and the model operation it must amount to, written as a direct call that goes round
    // the input system.
    struct ActionKey {
        PhysicalKey key;
        void (*action)(TrackerModel&);
    };
    const ActionKey keys[] = {
        {PhysicalKey::KeyG, [](TrackerModel& m) { m.cycle_glyph_profile(true); }},
        {PhysicalKey::KeyL, [](TrackerModel& m) { m.auto_slice_sampler_to_phrase(); }},
        {PhysicalKey::KeyR, [](TrackerModel& m) { m.toggle_mic_recording(); }},
        {PhysicalKey::KeyM, [](TrackerModel& m) { m.trigger_virtual_midi_input(); }},
        {PhysicalKey::KeyS, [](TrackerModel& m) { save_project(m); }},
        {PhysicalKey::KeyW, [](TrackerModel& m) { run_offline_export(m); }},
    };
    for (const ActionKey& k : keys) {
        // Never touched by a key or an action; it is the baseline for the second comparison below.
        const TrackerModel untouched = equipped();
        TrackerModel pressed = equipped(), reference = equipped();
        {
            // The inner braces end this folder's life before the reference side opens its own, so
            // files written by one side are not there for the other.
            const TempWorkingDir dir;
            InputRig rig;
            EXPECT_TRUE(rig.input.handle_key_event(press(k.key), pressed)) << static_cast<int>(k.key);
        }
        {
            const TempWorkingDir dir;
            // The same operation without any key event, run in a folder that starts out just as
            // empty.
            k.action(reference);
        }
        EXPECT_EQ(observed(pressed), observed(reference)) << static_cast<int>(k.key);
        // Equality alone would also hold if neither side changed anything that is observed, so the
        // pressed model must differ from the untouched one too.
        EXPECT_NE(observed(pressed), observed(untouched)) << static_cast<int>(k.key);
    }
}

// Releases are handled (so the window redraws) except for keys whose only role is an action.
TEST(KeyRelease, HandledExceptActionOnlyKeys) {
    // No press is sent first, so the result depends on the release alone and not on a key already
    // being held.
    const PhysicalKey handled[] = {PhysicalKey::KeyG,      PhysicalKey::KeyL,   PhysicalKey::KeyM,
                                   PhysicalKey::KeyN,      PhysicalKey::KeyO,   PhysicalKey::KeyP,
                                   PhysicalKey::KeyR,      PhysicalKey::KeyS,   PhysicalKey::KeyW,
                                   PhysicalKey::Backspace, PhysicalKey::Delete, PhysicalKey::Space};
    // An unhandled release says nothing about the press: a digit is handled when it goes down and
    // enters its value, yet its release is not.
    const PhysicalKey unhandled[] = {PhysicalKey::Escape, PhysicalKey::KeyY, PhysicalKey::Digit0,
                                     PhysicalKey::Numpad9, PhysicalKey::KeyB};
    for (PhysicalKey k : handled) {
        // Rig and model are new for each key, so one release cannot influence the next.
        InputRig rig;
        TrackerModel model = ready_model();
        EXPECT_TRUE(rig.input.handle_key_event(release(k), model)) << static_cast<int>(k);
    }
    for (PhysicalKey k : unhandled) {
        InputRig rig;
        TrackerModel model = ready_model();
        EXPECT_FALSE(rig.input.handle_key_event(release(k), model)) << static_cast<int>(k);
    }
}

TEST(KeyTwoDigits, TypeOneByteIntoTheSongCell) {
    InputRig rig;
    TrackerModel model = ready_model();
    // Two separate presses build one byte. The first digit ends up in the high half and the second
    // in the low half, so 1 then A reads 0x1A and not 0xA1.
    EXPECT_TRUE(rig.input.handle_key_event(press(PhysicalKey::Digit1), model));
    EXPECT_TRUE(rig.input.handle_key_event(press(PhysicalKey::KeyA), model));
    EXPECT_EQ(model.song_cell_at_cursor(), OptByte{0x1A});
}

TEST(KeyEscape, ClosesOnlyTheTopOverlay) {
    InputRig rig;
    TrackerModel model = ready_model();
    // All three are open at once, and each press of Escape may close just one. The order is the
    // sample browser, then the delete confirmation, then the project browser.
    model.sample_browser_open = true;
    model.delete_confirm_open = true;
    model.project_browser_open = true;
    EXPECT_TRUE(rig.input.handle_key_event(press(PhysicalKey::Escape), model));
    EXPECT_FALSE(model.sample_browser_open);
    // The confirmation must survive the first press, which was used up by the sample browser.
    EXPECT_TRUE(model.delete_confirm_open);
    EXPECT_TRUE(rig.input.handle_key_event(press(PhysicalKey::Escape), model));
    EXPECT_FALSE(model.delete_confirm_open);
    EXPECT_TRUE(model.project_browser_open);
    // The project browser is still open here, so the repeat had something to close and must not do
    // so. Holding Escape down therefore closes one overlay, not the whole stack.
    EXPECT_FALSE(rig.input.handle_key_event(repeat(PhysicalKey::Escape), model));  // repeats do nothing
    EXPECT_TRUE(rig.input.handle_key_event(press(PhysicalKey::Escape), model));
    EXPECT_FALSE(model.project_browser_open);
    // With nothing left to close, the press is reported as unhandled.
    EXPECT_FALSE(rig.input.handle_key_event(press(PhysicalKey::Escape), model));
}

TEST(KeyN, ClosesTheDeleteConfirmationFirst) {
    InputRig rig;
    TrackerModel model = ready_model();
    // With the confirmation open, N closes it and the press counts as handled.
    model.delete_confirm_open = true;
    EXPECT_TRUE(rig.input.handle_key_event(press(PhysicalKey::KeyN), model));
    EXPECT_FALSE(model.delete_confirm_open);
}

TEST(KeyY, HandledWhileTheDeleteConfirmationOrBrowserIsOpen) {
    InputRig rig;
    TrackerModel model = ready_model();
    // Only the handled result is checked in this test, not what Y does to the project or the
    // browser.
    model.delete_confirm_open = true;
    EXPECT_TRUE(rig.input.handle_key_event(press(PhysicalKey::KeyY), model));
    // Put down by hand, so the next press is tried with the browser open and the confirmation
    // surely out of the way.
    model.delete_confirm_open = false;
    model.sample_browser_open = true;
    EXPECT_TRUE(rig.input.handle_key_event(press(PhysicalKey::KeyY), model));
    // Y acts on the first press only; a key kept down does not answer again.
    EXPECT_FALSE(rig.input.handle_key_event(repeat(PhysicalKey::KeyY), model));
}

TEST(KeyM, ReleaseQueuesNoteOffForTheActiveTrack) {
    InputRig rig;
    TrackerModel model = ready_model();
    // A track chosen by number, so the command can be checked to carry the active track.
    model.select_track(9);
    EXPECT_TRUE(rig.input.handle_key_event(press(PhysicalKey::KeyM), model));
    // Throws away what the press has queued, so that the count below concerns the release alone.
    model.pending_commands.clear();
    EXPECT_TRUE(rig.input.handle_key_event(release(PhysicalKey::KeyM), model));
    // Exactly one command is expected, and this must hold before back() is called on the list.
    ASSERT_EQ(model.pending_commands.size(), 1u);
    // get_if gives a null pointer when the variant holds another kind of command, so the pointer
    // is asserted before its track is read.
    const auto* off = std::get_if<cmd::NoteOff>(&model.pending_commands.back());
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->track, 9);
}

// While the splash shows, the first press or repeat of any key only hides it.
TEST(KeySplash, FirstKeyOnlyDismisses) {
    // The keys cover different roles: a digit, an arrow, a modifier, the closing key, an
    // unidentified key and one without an action. Even keys that do nothing elsewhere must dismiss
    // the splash.
    for (PhysicalKey k : {PhysicalKey::Digit5, PhysicalKey::ArrowDown, PhysicalKey::ShiftLeft,
                          PhysicalKey::Escape, PhysicalKey::Unidentified, PhysicalKey::KeyQ}) {
        InputRig rig;
        TrackerModel model = ready_model();
        model.splash_visible = true;
        // The value itself does not matter. It only has to be set, so that the check below can see
        // it cleared.
        model.splash_started = std::chrono::steady_clock::time_point{};
        const TrackerModel reference = ready_model();  // the same model with the splash gone

        // A release must not dismiss the splash, so letting go of a key that was already down when
        // the splash appeared leaves it showing.
        EXPECT_FALSE(rig.input.handle_key_event(release(k), model));
        EXPECT_TRUE(model.splash_visible);
        EXPECT_TRUE(rig.input.handle_key_event(press(k), model)) << static_cast<int>(k);
        // The key's normal effect must be swallowed: 5 types nothing and the down arrow does not
        // move the cursor.
        EXPECT_EQ(snapshot(model), snapshot(reference));
        EXPECT_FALSE(model.splash_started.has_value());
        EXPECT_EQ(rig.input.held, HeldControlFlags{});  // not even the held flag changes
    }
    // Repeats get a rig of their own, since the presses above would already have hidden the
    // splash. A would otherwise type a digit.
    InputRig rig;
    TrackerModel model = ready_model();
    model.splash_visible = true;
    EXPECT_TRUE(rig.input.handle_key_event(repeat(PhysicalKey::KeyA), model));
    EXPECT_FALSE(model.splash_visible);
}

TEST(KeycodeToHex, DigitsAndAToFOnly) {
    // Steps through the enum by adding to its first digit, so it relies on Digit0 to Digit9, and
    // Numpad0 to Numpad9, being consecutive. For i = 7 both Digit7 and Numpad7 must give 7.
    for (int i = 0; i <= 9; ++i) {
        EXPECT_EQ(keycode_to_hex(static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::Digit0) + i)), i);
        EXPECT_EQ(keycode_to_hex(static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::Numpad0) + i)), i);
    }
    // The letters carry on from 10: i = 2 is KeyC and gives 12. This too needs A to F to be
    // consecutive in the enum.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(keycode_to_hex(static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::KeyA) + i)), 10 + i);
    // G is the first letter past the hex range. A key that is no digit gives an empty result and
    // not 0, since 0 is a real digit.
    for (PhysicalKey k : {PhysicalKey::KeyG, PhysicalKey::KeyZ, PhysicalKey::Space, PhysicalKey::Other,
                          PhysicalKey::Unidentified, PhysicalKey::ArrowUp})
        EXPECT_FALSE(keycode_to_hex(k).has_value());
}

}  // namespace
}  // namespace kilnmoth
