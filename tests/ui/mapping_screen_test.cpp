/*
 * Checks that the mapping screen tells the truth about the bindings, first in its rows and then as
 * drawn. mapping_rows turns a controller profile and a key table into label and value rows; the
 * first two tests compare their text with the input tables, so a changed binding is followed,
 * while literal strings pin the wording. The drawing tests record a screen with RecordingPainter
 * and look its texts up. The rebinding test sends key events through an InputSystem and hands its
 * keys and waiting state to the drawing code in an InputView.
 */
#include "ui/mapping_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "input/input_bindings.h"
#include "input/input_system.h"
#include "input/key_names.h"
#include "input/key_table.h"
#include "state/screen_layout.h"
#include "ui/draw_tracker_ui.h"
#include "ui/mapping_rows.h"
#include "ui/recording_painter.h"
#include "ui/status_line.h"

namespace kilnmoth {
namespace {

// Every name written inside brackets in the rows' values: "[CTRL+Y/CTRL+SHIFT+Z]" gives "CTRL+Y" and
// "CTRL+SHIFT+Z", "[Z/ENTER] PAD [A]" gives "Z", "ENTER" and "A".
std::set<std::string> bracketed_names(const std::vector<ParamListRow>& rows) {
    std::set<std::string> names;
    for (const ParamListRow& row : rows) {
        const std::string& v = row.value;
        // Each search resumes just past the last opening bracket, so a value with several groups,
        // such as keys followed by pad buttons, yields the names of them all.
        for (std::size_t open = v.find('['); open != std::string::npos; open = v.find('[', open + 1)) {
            const std::size_t close = v.find(']', open);
            // An opening bracket without a partner ends the scan of this row; names already
            // collected from it are kept.
            if (close == std::string::npos) break;
            std::string inside = v.substr(open + 1, close - open - 1);
            for (std::size_t start = 0;;) {
                const std::size_t slash = inside.find('/', start);
                // With "CTRL+Y/CTRL+SHIFT+Z" the slash is at 6, so the first pass takes 6
                // characters and the next starts at 7. On the last name slash is npos, and the
                // huge length makes substr take the whole tail.
                names.insert(inside.substr(start, slash - start));
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
        }
    }
    return names;
}

// The newline after each value keeps a search from matching text that runs from the end of one row
// into the next.
std::string all_values(const std::vector<ParamListRow>& rows) {
    std::string all;
    for (const ParamListRow& r : rows) all += r.value + "\n";
    return all;
}

// The desktop profile lists every key, Ctrl chord and SDL pad button of the input tables; a
// binding changed there changes what the screen says.
TEST(MappingScreen, DesktopRowsNameEveryBindingOfTheInputTables) {
    const KeyTable& keys = default_key_table();
    const std::vector<ParamListRow> rows =
        mapping_rows(CONTROLLER_PROFILES[GLYPH_PROFILE_DESKTOP], true, keys);
    // Row numbers run from 0 to MAPPING_ROW_MAX, hence the one more. It is an ASSERT because rows
    // are indexed by constants further down, which would read past the end of a shorter list.
    ASSERT_EQ(rows.size(), MAPPING_ROW_MAX + 1);
    const std::set<std::string> names = bracketed_names(rows);
    // The check goes one way: each chord in the table must be named on the screen, but a bracketed
    // name that is not a binding does not fail it.
    for (const KeyActionInfo& info : KEY_ACTIONS)
        for (const KeyChord& chord : keys.chords(info.action))
            EXPECT_TRUE(names.contains(chord_name(chord))) << chord_name(chord);
    for (const ButtonBinding& b : BUTTON_BINDINGS)
        EXPECT_TRUE(names.contains(std::string(button_name(b.button)))) << button_name(b.button);

    const std::string all = all_values(rows);
    EXPECT_NE(all.find("Hold [SHIFT] + [RIGHT] on a chain / phrase / instrument cell -> Opens it"),
              std::string::npos);
    EXPECT_NE(all.find("[BACKSPACE/DEL] -> Clear value"), std::string::npos);
    EXPECT_NE(all.find("[R] -> Record; again: save the take"), std::string::npos);
    EXPECT_NE(all.find("[CTRL+SHIFT+Z/CTRL+Y] -> Make the undone edit again"), std::string::npos);
    EXPECT_EQ(all.find("(YOURS)"), std::string::npos);  // nothing moved yet
    EXPECT_EQ(rows[MAPPING_RESET_KEYS_ROW].label, "RESET ALL KEYS");
    // An action's row is MAPPING_FIRST_ACTION_ROW plus its enum value, so the rows must keep the
    // order of KeyAction. The rebinding test below places its cursor with the same sum.
    for (const KeyActionInfo& info : KEY_ACTIONS)
        EXPECT_EQ(rows[MAPPING_FIRST_ACTION_ROW + static_cast<std::size_t>(info.action)].label, info.label);
}

// A Steam Input profile names its own controls, and the keyboard's keys beside them.
TEST(MappingScreen, ControllerProfilesNameTheirControlsAndTheKeysBeyondThem) {
    const KeyTable& keys = default_key_table();
    // The loop relies on the desktop profile standing after the controller profiles in the table;
    // a controller profile placed behind it would not be visited.
    for (uint8_t profile = 0; profile < GLYPH_PROFILE_DESKTOP; ++profile) {
        const ControllerProfile& c = CONTROLLER_PROFILES[profile];
        const std::vector<ParamListRow> rows = mapping_rows(c, false, keys);
        ASSERT_EQ(rows.size(), MAPPING_ROW_MAX + 1);
        const std::string all = all_values(rows);
        for (std::string_view control :
             {c.navigate, c.edit, c.opt, c.screen_hop, c.play, c.audition, c.slice, c.clear})
            EXPECT_NE(all.find(control), std::string::npos) << int(profile) << " " << control;
        // For these actions the row must also give the keyboard's keys, as the word KEY followed
        // by the text that keys_text builds from the table.
        for (KeyAction a : {KeyAction::MicRecord, KeyAction::Save, KeyAction::Export, KeyAction::AutoSlice,
                            KeyAction::NewProject, KeyAction::CloseOverlay, KeyAction::Undo})
            EXPECT_NE(all.find("KEY " + keys_text(keys, a)), std::string::npos)
                << int(profile) << " " << keys_text(keys, a);
    }
    // Literal wording for one profile, which fixes the order within a value: the pad's controls,
    // then KEY with the keyboard's keys, then the arrow and what they do.
    const std::string deck = all_values(mapping_rows(CONTROLLER_PROFILES[3], false, keys));
    EXPECT_NE(deck.find("Hold [L1/R1] + D-PAD on a chain"), std::string::npos) << deck;
    EXPECT_NE(deck.find("[SQ]+[CROSS]  KEY [BACKSPACE/DEL] -> Clear value"), std::string::npos) << deck;
}

TEST(MappingScreen, DrawsEveryRowOfTheActiveProfileWhereTheyFit) {
    for (uint8_t profile = 0; profile < NUM_GLYPH_PROFILES; ++profile) {
        TrackerModel model;
        RecordingPainter p;
        // The body is large enough for all the rows at once, so none is missing because of
        // scrolling. No InputView is passed, and the expected rows are built from the default key
        // table.
        draw_mapping_screen_for_profile(p, {0, 0, 3000, 1400}, model, profile);
        const ControllerProfile& c = CONTROLLER_PROFILES[profile];
        for (const ParamListRow& row :
             mapping_rows(c, profile == GLYPH_PROFILE_DESKTOP, default_key_table())) {
            EXPECT_NE(p.find_text(row.label), nullptr) << int(profile) << " " << row.label;
            EXPECT_NE(p.find_text(row.value), nullptr) << int(profile) << " " << row.value;
        }
        EXPECT_NE(p.find_text("CONTROLLER MAPPINGS & SHORTCUTS   [" + std::string(c.name) +
                              "]   (LEFT/RIGHT: SWITCH PROFILE)"),
                  nullptr);
        EXPECT_NE(p.find_text("HARDWARE PROFILE: " + std::string(c.platform) + "  |  VULKAN FORCED"),
                  nullptr);
        EXPECT_NE(p.find_text("LEFT/RIGHT OR [G]: CYCLE PROFILES  |  SHIFT+RIGHT: PROJECT"), nullptr);
    }
}

// On a small window the rows scroll with the cursor, as the browsers do.
TEST(MappingScreen, RowsThatDoNotFitScrollWithTheCursor) {
    TrackerModel model;
    // A body 300 high cannot hold the whole list. With the cursor at its default the first row
    // must be drawn and the last one absent.
    const Rect small{6, 56, 628, 300};
    RecordingPainter top;
    draw_mapping_screen_for_profile(top, small, model, GLYPH_PROFILE_DESKTOP);
    EXPECT_NE(top.find_text("ACTIVE CONTROLLER PROFILE"), nullptr);
    EXPECT_EQ(top.find_text("RESET ALL KEYS"), nullptr);

    // With the cursor on the last row the picture must be reversed: the first row scrolls away and
    // the last one appears, anchored above the body's bottom at 56 + 300 = 356.
    model.cursors[ScreenId::Mapping].row = MAPPING_ROW_MAX;
    RecordingPainter bottom;
    draw_mapping_screen_for_profile(bottom, small, model, GLYPH_PROFILE_DESKTOP);
    EXPECT_EQ(bottom.find_text("ACTIVE CONTROLLER PROFILE"), nullptr);
    const DrawnText* last = bottom.find_text("RESET ALL KEYS");
    ASSERT_NE(last, nullptr);
    EXPECT_LT(last->at.y, small.bottom());
}

// The screen shows the user's keys as they are bound, the row that waits for its new key, and a
// refused key on the status line under it.
TEST(MappingScreen, ShowsTheUsersKeysAndTheRowWaitingForOne) {
    InputSystem input(nullptr);
    TrackerModel model;
    model.splash_visible = false;
    model.active_screen = ScreenId::Mapping;
    // Sends both the press and the release, so no key is still held when the next tap begins.
    const auto tap = [&](PhysicalKey k) {
        input.handle_key_event({.key = k, .state = KeyState::Pressed}, model);
        input.handle_key_event({.key = k, .state = KeyState::Released}, model);
    };
    // Built anew for each drawing, because the waiting state is copied at the time of the call.
    // The key table is passed as a pointer into input, which must outlive the view.
    const auto view = [&] {
        InputView v;
        v.keys = &input.keys();
        v.waiting_for_key = input.waiting_for_key();
        return v;
    };
    // The cursor must be on the row before Z is tapped, since the row under it is the one that
    // starts to wait. The next key, F2, is then taken as the new binding for SAVE.
    model.cursors[ScreenId::Mapping].row =
        MAPPING_FIRST_ACTION_ROW + static_cast<std::size_t>(KeyAction::Save);
    tap(PhysicalKey::KeyZ);
    tap(PhysicalKey::F2);
    model.cursors[ScreenId::Mapping].row =
        MAPPING_FIRST_ACTION_ROW + static_cast<std::size_t>(KeyAction::Play);
    tap(PhysicalKey::KeyZ);  // PLAY now waits for its key
    tap(PhysicalKey::KeyP);  // refused: AUDITION holds it

    RecordingPainter screen;
    draw_mapping_screen_for_profile(screen, {0, 0, 3000, 1400}, model, GLYPH_PROFILE_DESKTOP, view());
    EXPECT_NE(screen.find_text("[F2] (YOURS) -> Save the song, its description and samples to projects/"),
              nullptr);
    // The new key replaces the old one: the row must not be found with [S] any more.
    EXPECT_EQ(screen.find_text("[S] -> Save the song, its description and samples to projects/"), nullptr);
    // The refusal changes nothing else: PLAY goes on waiting, and P stays with AUDITION, as the
    // next check shows.
    EXPECT_NE(screen.find_text(WAITING_FOR_KEY_TEXT), nullptr);
    EXPECT_NE(screen.find_text("[P] PAD [Y] -> Trigger note audition on active instrument"), nullptr);

    RecordingPainter frame;
    // The refusal is shown on the status line, so this part draws the whole frame instead of the
    // mapping screen alone. The same unchanged input state is used for both pictures.
    draw_tracker_ui(frame, {0, 0, 1280, 800}, model, view(), "", std::chrono::steady_clock::now());
    const DrawnText* status =
        frame.find_text("KEY ERR: [P] IS TAKEN BY AUDITION / SOLO PREVIEW  (ESC: CANCEL)");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->colour, ERROR_RED);
}

TEST(MappingScreen, WithoutSteamInputTheDesktopProfileIsShown) {
    // Nothing is set on this model, so the result is what the screen falls back to by default.
    TrackerModel model;
    EXPECT_EQ(active_glyph_profile(model), GLYPH_PROFILE_DESKTOP);
}

}  // namespace
}  // namespace kilnmoth
