// The user's keys: binding, refusing, restoring and resetting them from the Mapping screen, what a
// bound key then does, and keys.toml.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input/input_system.h"
#include "input/key_names.h"
#include "input/key_table.h"
#include "input/key_table_file.h"
#include "state/screen_layout.h"
#include "support/input_test_support.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::InputRig;
using testing::ready_model;
using testing::TempDir;

// Modifiers travel as flags on the key event itself, so CTRL+S is one press of KeyS with ctrl set
// and needs no separate Ctrl event. The layout key is not set here; the layout test builds its
// events by hand.
KeyEvent press(PhysicalKey k, bool ctrl = false, bool shift = false, bool alt = false) {
    return {.key = k, .state = KeyState::Pressed, .ctrl = ctrl, .shift = shift, .alt = alt};
}
KeyEvent release(PhysicalKey k) {
    return {.key = k, .state = KeyState::Released};
}

// Turns an action into its row on the Mapping screen. This holds only while the rows follow the
// enum order without gaps: the action with value 3 sits three rows below MAPPING_FIRST_ACTION_ROW.
std::size_t row_of(KeyAction a) {
    return MAPPING_FIRST_ACTION_ROW + static_cast<std::size_t>(a);
}

// Reads the whole file in one go. A file that cannot be opened gives an empty string rather than
// an error, so a missing file shows up as a failed text comparison.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Drives the Mapping screen with real key events, as the user does.
struct MappingRig {
    // Owns the input system, so the key table, the held flags and a pending wait for a key carry
    // over from one scripted step to the next.
    InputRig rig;
    TrackerModel model = ready_model();

    MappingRig() { model.active_screen = ScreenId::Mapping; }

    // Drops the handled result. Tests that need it call rig.input.handle_key_event themselves.
    void key(const KeyEvent& e) { rig.input.handle_key_event(e, model); }
    void tap(PhysicalKey k) {
        key(press(k));
        key(release(k));
    }
    // EDIT (Z) on a row; with OPT (X) held first when `opt`.
    void edit_on(std::size_t row, bool opt = false) {
        // Puts the cursor straight on the row instead of walking there with arrow keys, so a
        // script does not depend on which keys currently move the cursor.
        model.cursors[ScreenId::Mapping].row = row;
        // X has to go down before Z, because the press of Z is what reads whether OPT is held. It
        // is let go afterwards so the next step does not start with OPT still on.
        if (opt) key(press(PhysicalKey::KeyX));
        // The tap also sends the release of Z, which arrives when the wait for a new key has
        // already begun. That release must not end the wait or be taken as the new key.
        tap(PhysicalKey::KeyZ);
        if (opt) key(release(PhysicalKey::KeyX));
    }
    // EDIT on an action's row, then its new key.
    void bind(KeyAction a, const KeyEvent& new_key) {
        // If the new key is refused, the wait stays open when this returns, so a script can go on
        // with another key without pressing EDIT again.
        edit_on(row_of(a));
        key(new_key);
        // The release carries no modifier flags. It matters most for a modifier bound on its own,
        // which is taken when it is let go and not when it is pressed.
        key({.key = new_key.key, .state = KeyState::Released});
    }
    // Gives a reference into the live table, so it shows the bindings as they are after the script
    // has run.
    const std::vector<KeyChord>& chords(KeyAction a) const { return rig.input.keys().chords(a); }
};

using Script = void (*)(MappingRig&);

// One scripted visit to the Mapping screen and the state it must leave behind. Scripts are plain
// function pointers, so their lambdas capture nothing and reach everything through the MappingRig
// they are given.
struct RemapCase {
    std::string name;
    Script script;
    KeyAction action;              // whose keys are checked afterwards
    std::vector<KeyChord> chords;  // its keys afterwards
    std::string status;            // the status line afterwards
    // Stands last with a default, so only the cases that leave the wait open need to state it: a
    // fresh EDIT and the refusals.
    bool waiting = false;          // still waiting for a key afterwards
};

// The parametrised cases are registered under the prefix Keys, as Keys/KeyRemapping, which keeps
// them apart from the plain TEST cases that use the same suite name further down.
class KeyRemapping : public ::testing::TestWithParam<RemapCase> {};

TEST_P(KeyRemapping, ThroughTheMappingScreen) {
    const RemapCase& c = GetParam();
    // A new rig for each case means each script starts from the default keys with nothing held.
    MappingRig m;
    c.script(m);
    // These checks do not stop at the first failure, so a broken case reports its keys, status
    // line and wait state together.
    EXPECT_EQ(m.chords(c.action), c.chords);
    EXPECT_EQ(std::string(m.model.status_line), c.status);
    EXPECT_EQ(m.rig.input.waiting_for_key().has_value(), c.waiting);
    // Whatever happened, no chord runs two actions.
    EXPECT_EQ(m.rig.input.keys().first_problem(), std::nullopt);
}

using K = PhysicalKey;

// The cases go from starting a wait, through accepted and refused keys, to cancelling, restoring
// and resetting. A refusal leaves the old key bound and the wait open: P pressed for Save leaves
// Save on S and still asks for a key. The last argument names each test after its case, so the
// names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRemapping,
    ::testing::Values(
        RemapCase{"EditWaitsForTheNextKey",
                  [](MappingRig& m) { m.edit_on(row_of(KeyAction::Save)); },
                  KeyAction::Save,
                  {{K::KeyS}},
                  "PRESS THE NEW KEY FOR SAVE PROJECT  (CTRL / SHIFT / ALT MAY BE HELD, ESC: CANCEL)",
                  true},
        RemapCase{"TheNextKeyIsBound",
                  [](MappingRig& m) { m.bind(KeyAction::Save, press(K::F2)); },
                  KeyAction::Save,
                  {{K::F2}},
                  "SAVE PROJECT: [F2]"},
        RemapCase{"ModifiersAreKept",
                  [](MappingRig& m) { m.bind(KeyAction::Save, press(K::KeyS, true, true)); },
                  KeyAction::Save,
                  {{K::KeyS, true, true}},
                  "SAVE PROJECT: [CTRL+SHIFT+S]"},
        RemapCase{"AKeyOfAnotherActionIsRefusedByName",
                  [](MappingRig& m) { m.bind(KeyAction::Save, press(K::KeyP)); },
                  KeyAction::Save,
                  {{K::KeyS}},
                  "KEY ERR: [P] IS TAKEN BY AUDITION / SOLO PREVIEW  (ESC: CANCEL)",
                  true},
        RemapCase{"AChordOfAnotherActionIsRefused",
                  [](MappingRig& m) { m.bind(KeyAction::Save, press(K::KeyZ, true)); },
                  KeyAction::Save,
                  {{K::KeyS}},
                  "KEY ERR: [CTRL+Z] IS TAKEN BY UNDO  (ESC: CANCEL)",
                  true},
        RemapCase{"AHexDigitIsRefused",
                  [](MappingRig& m) { m.bind(KeyAction::Save, press(K::Digit5)); },
                  KeyAction::Save,
                  {{K::KeyS}},
                  "KEY ERR: [5] IS TAKEN BY DIRECT HEX DATA ENTRY  (ESC: CANCEL)",
                  true},
        RemapCase{"AFreeKeyAfterARefusalIsBound",
                  [](MappingRig& m) {
                      // P belongs to another action, so this bind is refused and the wait goes on.
                      m.bind(KeyAction::Save, press(K::KeyP));
                      // A bare tap is enough here, since the wait from the refused bind is still
                      // open. F5 is free and ends it.
                      m.tap(K::F5);
                  },
                  KeyAction::Save,
                  {{K::F5}},
                  "SAVE PROJECT: [F5]"},
        RemapCase{"EscapeCancels",
                  [](MappingRig& m) {
                      // Opens the wait by hand instead of through bind, because the key that
                      // follows is meant to cancel and not to be bound.
                      m.edit_on(row_of(KeyAction::Save));
                      m.tap(K::Escape);
                  },
                  KeyAction::Save,
                  {{K::KeyS}},
                  "KEY CHANGE CANCELLED"},
        RemapCase{"TheMovedCloseKeyCancelsToo",
                  [](MappingRig& m) {
                      // Q becomes the CloseOverlay key first. Pressed again during the wait for
                      // Save, it cancels that wait and is not refused as a taken key, and
                      // CloseOverlay keeps it.
                      m.bind(KeyAction::CloseOverlay, press(K::KeyQ));
                      m.edit_on(row_of(KeyAction::Save));
                      m.tap(K::KeyQ);
                  },
                  KeyAction::CloseOverlay,
                  {{K::KeyQ}},
                  "KEY CHANGE CANCELLED"},
        RemapCase{"AnActionsOwnKeyStaysAlone",
                  [](MappingRig& m) { m.bind(KeyAction::Edit, press(K::Enter)); },
                  KeyAction::Edit,
                  {{K::Enter}},
                  "EDIT (ENTER / STEP VALUE): [ENTER]"},
        RemapCase{"ShiftAloneIsBoundWhenLetGo",
                  [](MappingRig& m) {
                      // Frees the Shift keys by moving Shift to Tab. Without this step the right
                      // Shift key would still belong to another action when OPT asks for it.
                      m.bind(KeyAction::Shift, press(K::Tab));
                      // A real press of a Shift key reports shift as held, so the flag is set here
                      // too. The bound chord must still be the bare key, not Shift plus Shift, and
                      // the status line shows it simply as SHIFT.
                      m.bind(KeyAction::Opt, press(K::ShiftRight, false, true));
                  },
                  KeyAction::Opt,
                  {{K::ShiftRight}},
                  "OPT (STEP SELECTION): [SHIFT]"},
        RemapCase{"OptEditRestoresTheDefault",
                  [](MappingRig& m) {
                      m.bind(KeyAction::Save, press(K::F2));
                      // With OPT held, EDIT on the row restores the default at once: S is back and
                      // no wait for a key is left open.
                      m.edit_on(row_of(KeyAction::Save), true);
                  },
                  KeyAction::Save,
                  {{K::KeyS}},
                  "SAVE PROJECT: DEFAULT [S]"},
        RemapCase{"ARestoreIsRefusedWhenItsDefaultWasTaken",
                  [](MappingRig& m) {
                      // The order matters. Preview has to leave P before Save may take it;
                      // otherwise the second bind would be refused. When Preview then asks for its
                      // default, P is occupied, so it keeps F3.
                      m.bind(KeyAction::Preview, press(K::F3));
                      m.bind(KeyAction::Save, press(K::KeyP));
                      m.edit_on(row_of(KeyAction::Preview), true);
                  },
                  KeyAction::Preview,
                  {{K::F3}},
                  "KEY ERR: DEFAULT [P] IS TAKEN BY SAVE PROJECT"},
        RemapCase{"ResetAllKeysRestoresEveryDefault",
                  [](MappingRig& m) {
                      // Two actions are moved before the reset. The keys compared afterwards are
                      // those of Play, while the check for clashes covers the whole table.
                      m.bind(KeyAction::Play, press(K::F4));
                      m.bind(KeyAction::Undo, press(K::F9));
                      // EDIT on the reset row acts straight away, without OPT and without waiting
                      // for a key.
                      m.edit_on(MAPPING_RESET_KEYS_ROW);
                  },
                  KeyAction::Play,
                  {{K::Space}},
                  "ALL KEYS BACK TO THEIR DEFAULTS"},
        RemapCase{"AGamepadButtonCancels",
                  [](MappingRig& m) {
                      m.edit_on(row_of(KeyAction::Save));
                      // The button change is only queued here. It reaches the input system when
                      // poll_gamepad runs on the next line, and there it ends the wait.
                      m.rig.pad->pending.push_back(GamepadButtonChange{GamepadButton::South, true});
                      m.rig.input.poll_gamepad(m.model);
                  },
                  KeyAction::Save,
                  {{K::KeyS}},
                  "KEY CHANGE CANCELLED"}),
    [](const ::testing::TestParamInfo<RemapCase>& info) { return info.param.name; });

// A bound key does the action at once and the old key no longer does; Reset brings the old back.
TEST(KeyRemapping, TheNewKeyRunsTheActionAndTheOldOneIsFree) {
    MappingRig m;
    m.bind(KeyAction::Play, press(K::F4));
    // Leaves the Mapping screen, so the keys below are tried where they run their actions.
    m.model.active_screen = ScreenId::Song;
    // Space has no action left after the move, so the press is reported as unhandled.
    EXPECT_FALSE(m.rig.input.handle_key_event(press(K::Space), m.model));
    EXPECT_FALSE(m.model.playing);
    EXPECT_TRUE(m.rig.input.handle_key_event(press(K::F4), m.model));
    EXPECT_TRUE(m.model.playing);
    // The held flag follows the action and not the physical key: F4 now sets and clears play_held.
    EXPECT_TRUE(m.rig.input.held.play_held);
    m.key(release(K::F4));
    EXPECT_FALSE(m.rig.input.held.play_held);

    // A chord with Ctrl runs only with Ctrl; the plain key stays free.
    m.model.active_screen = ScreenId::Mapping;
    m.bind(KeyAction::Undo, press(K::KeyU, true));
    m.model.active_screen = ScreenId::Phrase;
    // Column 0 holds the note, and row 0 is the step that the checks below look at.
    m.model.cursors[ScreenId::Phrase].col = 0;
    m.model.cursors[ScreenId::Phrase].row = 0;
    m.tap(K::KeyZ);  // EDIT enters a note
    // Stops the test here if no note was entered, since the undo checks that follow would prove
    // nothing on an empty step.
    ASSERT_TRUE(m.model.project.phrases[m.model.active_phrase][0].note.has_value());
    m.key(press(K::KeyZ, true));  // the old undo chord does nothing now
    EXPECT_TRUE(m.model.project.phrases[m.model.active_phrase][0].note.has_value());
    // Undo takes back the note that EDIT entered, so the step is empty again.
    m.key(press(K::KeyU, true));
    EXPECT_FALSE(m.model.project.phrases[m.model.active_phrase][0].note.has_value());
}

// Playing keys go by where they sit, commands by what the layout names them, hex letters by name
// and hex digits by place.
TEST(KeyRemapping, PlayingKeysByPositionCommandsByTheLayoutsName) {
    InputRig rig;
    TrackerModel m = ready_model();
    // QWERTZ: the key at the US Z place is labelled Y. It stays EDIT and does not confirm.
    m.delete_confirm_open = true;
    // key is the place on the board and layout_key is what the layout calls it. The two disagree
    // on purpose: read by name, this press would be Y, an answer to the open confirmation.
    rig.input.handle_key_event({.key = K::KeyZ, .state = KeyState::Pressed, .layout_key = K::KeyY}, m);
    EXPECT_TRUE(rig.input.held.edit_held);
    EXPECT_TRUE(m.delete_confirm_open);
    // Dvorak: N sits at the US L place; N closes the confirmation wherever it is.
    rig.input.handle_key_event({.key = K::KeyL, .state = KeyState::Pressed, .layout_key = K::KeyN}, m);
    EXPECT_FALSE(m.delete_confirm_open);

    // AZERTY: A sits at the US Q place and types the digit A; the digit row types symbols and still
    // types its digits.
    TrackerModel typing = ready_model();
    typing.active_screen = ScreenId::Phrase;
    typing.cursors[ScreenId::Phrase].col = 1;  // velocity
    // The Z press above was never released and the same rig is used again, so its EDIT flag is
    // dropped before the digits are typed.
    rig.input.held = {};
    rig.input.handle_key_event({.key = K::KeyQ, .state = KeyState::Pressed, .layout_key = K::KeyA}, typing);
    rig.input.handle_key_event({.key = K::Digit7, .state = KeyState::Pressed, .layout_key = K::Other},
                               typing);
    // The first digit ends up in the high half and the second in the low half: A then 7 gives
    // 0xA7. The 7 is found by place although the layout names that key Other.
    EXPECT_EQ(typing.project.phrases[typing.active_phrase][0].velocity, uint8_t{0xA7});
}

TEST(KeyNames, EveryKeyReadsBackFromItsFileName) {
    // Walks the enum from ArrowUp up to, but not including, Other. The remainders mix the
    // modifiers: 7 gets none, 6 gets Ctrl and Shift, 10 gets Ctrl and Alt, and 30 gets all three.
    for (int k = static_cast<int>(K::ArrowUp); k < static_cast<int>(K::Other); ++k) {
        const KeyChord chord{static_cast<PhysicalKey>(k), k % 2 == 0, k % 3 == 0, k % 5 == 0};
        EXPECT_EQ(parse_chord(chord_file_name(chord)), chord) << chord_file_name(chord);
    }
    // Names are read without regard to case.
    EXPECT_EQ(parse_chord("ctrl+shift+z"), (KeyChord{K::KeyZ, true, true}));
    // Each of these must give nothing at all, not a partly read chord: empty text, a modifier with
    // no key, a modifier given twice, two keys, or an unknown modifier. SHIFT alone fails too,
    // because the file names one particular Shift key, such as RSHIFT.
    for (std::string_view bad : {"", "CTRL", "CTRL+", "CTRL+CTRL+Z", "Z+X", "SHIFT", "HYPER+Z", "KP+"})
        EXPECT_EQ(parse_chord(bad), std::nullopt) << bad;
}

TEST(KeyActionTable, IsInActionOrderWithFreeDefaults) {
    // The position in KEY_ACTIONS must equal the enum value. An action added in the enum but
    // placed elsewhere in the table fails here.
    for (std::size_t i = 0; i < NUM_KEY_ACTIONS; ++i)
        EXPECT_EQ(static_cast<std::size_t>(KEY_ACTIONS[i].action), i);
    // A newly made KeyTable already holds the defaults, and these must not clash with each other.
    EXPECT_EQ(KeyTable{}.first_problem(), std::nullopt);
    EXPECT_TRUE(KeyTable{}.all_default());
}

// keys.toml keeps only what moved, and reads back to the same table.
TEST(KeysFile, RoundTripKeepsOnlyTheChangedActions) {
    TempDir dir;
    const std::filesystem::path file = dir / "keys.toml";
    KeyTable keys;
    // bind returns nothing on success and a problem otherwise. These are assertions because the
    // file checks below need each binding in place.
    ASSERT_EQ(keys.bind(KeyAction::Save, {K::KeyS, true}), std::nullopt);
    // Shift has to move away first, so that the right Shift key is free for OPT on the next line.
    ASSERT_EQ(keys.bind(KeyAction::Shift, {K::Tab}), std::nullopt);
    ASSERT_EQ(keys.bind(KeyAction::Opt, {K::ShiftRight}), std::nullopt);
    ASSERT_EQ(keys.bind(KeyAction::MoveUp, {K::Numpad8, false, false, true}), std::nullopt);
    ASSERT_EQ(save_key_file(file, keys), std::nullopt);

    const std::string text = read_text(file);
    EXPECT_NE(text.find("save = [\"CTRL+S\"]"), std::string::npos) << text;
    EXPECT_NE(text.find("opt = [\"RSHIFT\"]"), std::string::npos) << text;
    EXPECT_NE(text.find("move_up = [\"ALT+KP8\"]"), std::string::npos) << text;
    // Play kept its default, so its name must not occur anywhere in the text.
    EXPECT_EQ(text.find("play"), std::string::npos) << text;
    const KeyFileLoad loaded = load_key_file(file);
    EXPECT_EQ(loaded.error, std::nullopt);
    // Compares whole tables, so the actions left out of the file must come back with their
    // defaults as well.
    EXPECT_EQ(loaded.table, keys);

    // A missing file is the defaults, without a word.
    const KeyFileLoad none = load_key_file(dir / "absent.toml");
    EXPECT_EQ(none.error, std::nullopt);
    EXPECT_TRUE(none.table.all_default());
}

// The input system reads the file at start and writes every change at once.
TEST(KeysFile, ChangesOnTheMappingScreenAreWrittenAndReadAtTheNextStart) {
    TempDir dir;
    const std::filesystem::path file = dir / "keys.toml";
    MappingRig m;
    // The file does not exist yet, which is no error. The path is kept, and the bind below writes
    // to it.
    EXPECT_EQ(m.rig.input.use_keys_file(file), std::nullopt);
    m.bind(KeyAction::Export, press(K::F8));
    EXPECT_EQ(std::string(m.model.status_line), "EXPORT 2 BLOCKS: [F8]");

    // A second input system that shares nothing with the first except the file.
    InputRig next_start;
    EXPECT_EQ(next_start.input.use_keys_file(file), std::nullopt);
    EXPECT_EQ(next_start.input.keys().chords(KeyAction::Export), (std::vector<KeyChord>{{K::F8}}));
}

// A change that cannot be written keeps working for this run and says it was not saved.
TEST(KeysFile, AChangeThatCannotBeWrittenSaysSo) {
    TempDir dir;
    const std::filesystem::path file = dir / "gone" / "keys.toml";  // its folder is missing
    MappingRig m;
    // Loading sees only a missing file and reports nothing. The missing folder first matters when
    // a change has to be written.
    EXPECT_EQ(m.rig.input.use_keys_file(file), std::nullopt);
    m.bind(KeyAction::Export, press(K::F8));
    const std::string status(m.model.status_line);
    // Only the start and the end of the message are fixed here; the reason in between is left
    // open.
    EXPECT_TRUE(status.starts_with("KEYS.TOML ERR: ")) << status;
    EXPECT_TRUE(status.ends_with(" (NEW KEYS NOT SAVED)")) << status;
    EXPECT_EQ(m.rig.input.keys().chords(KeyAction::Export), (std::vector<KeyChord>{{K::F8}}));
    // The failed write must not have created the folder or the file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The text of a keys.toml that must be rejected, with a piece of the message that must name the
// reason.
struct DamagedCase {
    std::string name;
    std::string text;
    std::string error;  // a part of the reported text
};

class DamagedKeysFile : public ::testing::TestWithParam<DamagedCase> {};

// A damaged file is ignored whole, even its good lines, and said; the user's file is kept aside
// before the first change replaces it.
TEST_P(DamagedKeysFile, IsIgnoredWholeAndKept) {
    const DamagedCase& c = GetParam();
    TempDir dir;
    const std::filesystem::path file = dir / "keys.toml";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read below.
    std::ofstream(file) << c.text;

    MappingRig m;
    const std::optional<std::string> error = m.rig.input.use_keys_file(file);
    // Must stop the test when there is no error, since the lines below dereference it.
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->starts_with("KEYS.TOML ERR: ")) << *error;
    EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    EXPECT_TRUE(error->ends_with(" (DEFAULT KEYS USED)")) << *error;
    EXPECT_TRUE(m.rig.input.keys().all_default());
    EXPECT_EQ(read_text(file), c.text);  // reading changed nothing

    // The first change after a damaged load is the moment when the old file is set aside and a new
    // one is written.
    m.bind(KeyAction::Save, press(K::F2));
    EXPECT_EQ(std::string(m.model.status_line), "SAVE PROJECT: [F2]  (OLD FILE KEPT AS keys.toml.damaged)");
    EXPECT_EQ(read_text(dir / "keys.toml.damaged"), c.text);
    // The replacement must load again with the new key in it.
    EXPECT_EQ(load_key_file(file).table.chords(KeyAction::Save), (std::vector<KeyChord>{{K::F2}}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DamagedKeysFile,
    ::testing::Values(DamagedCase{"NotToml", "[keys]\nsave = [\"F2\"\n", "line "},
                      DamagedCase{"UnknownAction", "[keys]\nplay = [\"F4\"]\njump = [\"J\"]\n",
                                  "line 3: unknown action \"jump\""},
                      DamagedCase{"UnknownKey", "[keys]\nplay = [\"F4\"]\nsave = [\"CTRL+HYPER\"]\n",
                                  "unknown key \"CTRL+HYPER\""},
                      DamagedCase{"NotAList", "[keys]\nsave = \"F2\"\n", "save is not a list of keys"},
                      DamagedCase{"NoKey", "[keys]\nsave = []\n", "save has no key"},
                      DamagedCase{"KeyNotText", "[keys]\nsave = [2]\n", "a key is not a text"},
                      DamagedCase{"TwoActionsOnOneKey", "[keys]\nplay = [\"F4\"]\nsave = [\"F4\"]\n",
                                  "key F4 is bound to both play and save"},
                      DamagedCase{"ADefaultKeyTaken", "[keys]\nsave = [\"P\"]\n", "key P is bound to both"},
                      DamagedCase{"AHexDigit", "[keys]\nsave = [\"B\"]\n", "key B of save types a hex digit"},
                      DamagedCase{"UnknownTable", "[keys]\nplay = [\"F4\"]\n[colours]\n",
                                  "unknown entry \"colours\""}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kilnmoth
