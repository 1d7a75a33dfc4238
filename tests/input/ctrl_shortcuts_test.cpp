/*
 * Sends key events with Ctrl held through InputSystem and checks the tracker model, the held flags
 * and the return value. The tests cover keys that must do nothing with Ctrl, the shortcuts that do
 * act, and the release of a key that went down before Ctrl. Each test builds its own rig and
 * model, and later steps in a test rely on the cursor and cells left by earlier ones.
 */
#include <gtest/gtest.h>

#include "input/input_system.h"
#include "input/key_event.h"
#include "state/export_actions.h"
#include "support/input_test_support.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

using testing::InputRig;
using testing::ready_model;
using testing::snapshot;

KeyEvent ctrl_press(PhysicalKey k, bool shift = false, bool repeat = false) {
    KeyEvent e{k, KeyState::Pressed, repeat};
    e.ctrl = true;
    e.shift = shift;
    return e;
}
KeyEvent press(PhysicalKey k) {
    return {k, KeyState::Pressed, false};
}
KeyEvent release(PhysicalKey k) {
    return {k, KeyState::Released, false};
}

// With Ctrl held no letter or digit types a hex digit or runs its plain action (saving, exporting,
// new project, clearing...): only the shortcuts below act.
TEST(CtrlKeys, LettersAndDigitsNeverTypeOrRunTheirPlainAction) {
    // Walks the enum values from Digit0 to KeyZ; the filter below drops values in that range that
    // are neither letter nor digit.
    for (int k = static_cast<int>(PhysicalKey::Digit0); k <= static_cast<int>(PhysicalKey::KeyZ); ++k) {
        const auto key = static_cast<PhysicalKey>(k);
        if (!is_letter_or_digit(key) || key == PhysicalKey::KeyW) continue;  // Ctrl+W: below
        InputRig rig;
        TrackerModel m = ready_model();
        m.cursors[ScreenId::Song].row = 1;  // an empty cell: clone, copy and paste find nothing to change
        const auto before = snapshot(m);
        // Press, OS repeat and release all carry Ctrl, so none of the three paths may change the
        // model.
        rig.input.handle_key_event(ctrl_press(key), m);
        rig.input.handle_key_event(ctrl_press(key, false, true), m);
        KeyEvent up = release(key);
        up.ctrl = true;
        rig.input.handle_key_event(up, m);
        EXPECT_EQ(m.project, before.project) << k;
        EXPECT_FALSE(m.hex_entry_pending) << k;
        EXPECT_EQ(m.pending_commands.size(), before.commands) << k;
        // Letters that double as held controls, such as Z and X, must not leave their flag set
        // either.
        EXPECT_EQ(rig.input.held, HeldControlFlags{}) << k;
    }
}

// Ctrl+W starts the whole-song export in the background; W alone stays the two-block export.
TEST(CtrlKeys, CtrlWExportsTheWholeSong) {
    // Declared before the rig and the model, so it is destroyed after both.
    const testing::TempWorkingDir dir;
    InputRig rig;
    TrackerModel m = ready_model();
    // Song cell to chain 00 to phrase 00 to one step: the export gets a song with a single note.
    m.project.song_chains[0][0] = 0x00;
    m.project.chains[0][0].phrase = 0x00;
    m.project.phrases[0][0] = PhraseStep{0x3C, 0x60, 0x01, FxTriple{}};
    EXPECT_TRUE(rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyW), m));
    EXPECT_EQ(m.status_line, "EXPORTING THE WHOLE SONG...");
    EXPECT_TRUE(export_percent(m).has_value());
    cancel_export(m);
    EXPECT_FALSE(export_percent(m).has_value());
}

TEST(CtrlKeys, UndoAndRedoWithRepeat) {
    InputRig rig;
    TrackerModel m = ready_model();
    // Two digits make one byte: 1 then 2 writes 0x12 in row 0, and after the move down 3 then 4
    // writes 0x34 in row 1.
    for (PhysicalKey k : {PhysicalKey::Digit1, PhysicalKey::Digit2}) rig.input.handle_key_event(press(k), m);
    rig.input.handle_key_event(press(PhysicalKey::ArrowDown), m);
    for (PhysicalKey k : {PhysicalKey::Digit3, PhysicalKey::Digit4}) rig.input.handle_key_event(press(k), m);
    ASSERT_EQ(m.project.song_chains[1][0], 0x34);

    EXPECT_TRUE(rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyZ), m));
    // One undo removes both digits of 0x34, so the typed pair counts as a single step.
    EXPECT_FALSE(m.project.song_chains[1][0]);
    EXPECT_TRUE(rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyZ, false, true), m));  // OS repeat
    EXPECT_FALSE(m.project.song_chains[0][0]);
    EXPECT_FALSE(rig.input.held.edit_held);  // Z with Ctrl is not EDIT

    // Redo runs in the order of the edits: 0x12 comes back first, and 0x34 needs the second redo
    // below.
    rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyZ, true), m);  // Ctrl+Shift+Z
    EXPECT_EQ(m.project.song_chains[0][0], 0x12);
    rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyY), m);
    EXPECT_EQ(m.project.song_chains[1][0], 0x34);
}

TEST(CtrlKeys, SelectCopyPasteCloneAndEscape) {
    InputRig rig;
    TrackerModel m = ready_model();
    m.project.song_chains[0][0] = 0x01;
    m.project.song_chains[1][0] = 0x02;

    rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyB), m);
    rig.input.handle_key_event(press(PhysicalKey::ArrowDown), m);
    ASSERT_EQ(m.selected_block(), (BlockRect{0, 0, 1, 0}));
    // Copying ends the selection but leaves the cursor on row 1, which is why the paste after
    // ArrowRight starts at row 1, track 1.
    rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyC), m);
    EXPECT_FALSE(m.block_selection);
    rig.input.handle_key_event(press(PhysicalKey::ArrowRight), m);
    rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyV), m);
    EXPECT_EQ(m.project.song_chains[1][1], 0x01);  // top-left at the cursor (row 1, track 1)
    EXPECT_EQ(m.project.song_chains[2][1], 0x02);

    rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyD), m);  // chain 01 -> the first free chain
    // 0x00 is a real chain number here, not an empty cell; an empty cell holds no value.
    EXPECT_EQ(m.project.song_chains[1][1], 0x00);

    rig.input.handle_key_event(ctrl_press(PhysicalKey::KeyB), m);
    ASSERT_TRUE(m.block_selection);
    EXPECT_TRUE(rig.input.handle_key_event(press(PhysicalKey::Escape), m));
    EXPECT_FALSE(m.block_selection);
    // The return value tells whether Escape had something to end.
    EXPECT_FALSE(rig.input.handle_key_event(press(PhysicalKey::Escape), m));  // nothing left to end
}

TEST(CtrlKeys, AFlagHeldBeforeCtrlIsStillReleased) {
    InputRig rig;
    TrackerModel m = ready_model();
    rig.input.handle_key_event(press(PhysicalKey::KeyX), m);
    ASSERT_TRUE(rig.input.held.opt_held);
    KeyEvent up = release(PhysicalKey::KeyX);
    // Ctrl went down after X did. If Ctrl swallowed releases as well as presses, opt_held would
    // stay set with no key down.
    up.ctrl = true;
    rig.input.handle_key_event(up, m);
    EXPECT_FALSE(rig.input.held.opt_held);
}

}  // namespace
}  // namespace kilnmoth
