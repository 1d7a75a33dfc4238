/*
 * Draws the project screen into a RecordingPainter and checks the texts and colours it leaves
 * behind. Each test is a table: a case sets up a fresh TrackerModel, draw_project_screen draws it
 * into the same BODY, and the recorded texts are looked up by their full wording. The first test
 * covers the setting rows, the second the window of the project browser, the third the dialog that
 * confirms a delete. Colours are compared with THEME, so the models here must keep the default
 * palette.
 */
#include "ui/project_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/recording_painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {
namespace {

const ThemeColours THEME = derive_theme_colours(ThemePalette{});
const Rect BODY{0, 0, 1400, 760};

// Matches a whole drawn text, not a part of one: an expected string must carry its padding,
// markers and brackets exactly as drawn.
bool has_text(const RecordingPainter& p, std::string_view t) {
    return p.find_text(t) != nullptr;
}

// Index i holds SONG_(i + 1), without zero padding, so index 9 is SONG_10.
std::vector<std::string> twelve_projects() {
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) names.push_back("SONG_" + std::to_string(i));
    return names;
}

TEST(ProjectScreen, RowsReadTheProjectSettingsAndTheList) {
    // setup is a plain function pointer, so the lambdas below cannot capture; whatever a case
    // needs has to be written inside it.
    struct Case {
        const char* what;
        void (*setup)(TrackerModel&);
        std::vector<std::string> texts;
    } cases[] = {
        {"fresh model: the list holds only the current project",
         [](TrackerModel& m) { m.project_list.clear(); },
         {"128 BPM", ".0", "6 TICKS", "< CHIP_SYNTH_16 > (1/1)", "projects/CHIP_SYNTH_16/song.kmb",
          "DELETE projects/CHIP_SYNTH_16 (ACTIVE)", "256 FRAMES | AUDIO OK", "OMNI CH 1-16 | NO USB MIDI IN",
          "PROJECT SETTINGS & OFFLINE EXPORT   [ACTIVE: CHIP_SYNTH_16]", "READY",
          "KILNMOTH v" KILNMOTH_VERSION}},
        {"groove 0 reads as one tick, fraction byte 13 as .3",
         [](TrackerModel& m) {
             m.project.project_params[PARAM_GROOVE_EVEN] = 0;
             m.project.project_params[PARAM_GROOVE_ODD] = 0;
             // The expected .3 is the last decimal digit of 13, so a byte above 9 still shows as a
             // single digit.
             m.project.project_params[PARAM_TEMPO_FRACTION] = 13;
             m.project.project_params[PARAM_AUDIO_BUFFER_TARGET] = 7;
         },
         {"1 TICKS", ".3", "1024 FRAMES | AUDIO OK"}},
        {"MIDI channel byte 0 is omni",
         [](TrackerModel& m) { m.project.project_params[7] = 0; },
         {"OMNI CH 1-16 | NO USB MIDI IN"}},
        {"MIDI channel byte 2 is channel 2",
         [](TrackerModel& m) { m.project.project_params[7] = 2; },
         {"CH 02 | NO USB MIDI IN"}},
        {"another project selected; empty status falls back to the song path",
         [](TrackerModel& m) {
             m.project_list = {"CHIP_SYNTH_16", "OTHER"};
             // The index counts from zero while the row counts from one, hence (2/2). The current
             // project is still CHIP_SYNTH_16, so the delete row for OTHER carries no (ACTIVE).
             m.project_list_index = 1;
             m.status_line.clear();
         },
         {"< OTHER > (2/2)", "DELETE projects/OTHER", "projects/CHIP_SYNTH_16/song.kmb"}},
        {"a name with a space saves to its folder, which the list names and marks active",
         [](TrackerModel& m) {
             m.project.project_name = "MY SONG";
             // The list holds both the name as typed and the folder name with the underscore.
             // Selecting the folder must still give (ACTIVE), although its text differs from
             // project_name; the title keeps the space.
             m.project_list = {"MY SONG", "MY_SONG"};
             m.project_list_index = 1;
         },
         {"projects/MY_SONG/song.kmb", "DELETE projects/MY_SONG (ACTIVE)",
          "PROJECT SETTINGS & OFFLINE EXPORT   [ACTIVE: MY SONG]"}},
        {"the chosen output with the format it was granted; the default microphone, none open",
         [](TrackerModel& m) {
             m.output_device = "USB BOX";
             // A granted format takes the place of the "AUDIO OK" passed to the draw call in the
             // output row. The next case leaves it unset and gets the passed text back.
             m.granted_output_format = "48000 HZ F32 256 FRAMES = 5.3 MS";
             m.cursors[ScreenId::Project].row = PROJECT_ROW_INPUT_DEVICE;
         },
         {"AUDIO OUTPUT DEVICE", "< USB BOX > | 48000 HZ F32 256 FRAMES = 5.3 MS", "AUDIO INPUT DEVICE (MIC)",
          "< SYSTEM DEFAULT > | NO MIC"}},
        {"no stream: the output row shows the clock's status",
         [](TrackerModel& m) { m.cursors[ScreenId::Project].row = PROJECT_ROW_INPUT_DEVICE; },
         {"< SYSTEM DEFAULT > | AUDIO OK"}},
    };
    for (const Case& c : cases) {
        // A new model for each case keeps one case's settings out of the next.
        TrackerModel model;
        c.setup(model);
        RecordingPainter p;
        draw_project_screen(p, BODY, model, "AUDIO OK");
        // The case name and the text go into the message, since all cases fail on this same line.
        for (const std::string& t : c.texts) EXPECT_TRUE(has_text(p, t)) << c.what << ": " << t;
        EXPECT_TRUE(has_text(p, "NEW BLANK SONG")) << c.what;
    }
}

// The texts of the browser's rows, top to bottom.
std::vector<std::string> browser_rows(const RecordingPainter& p) {
    // Rows are told from other texts by their size of 12 and by ": SONG_" after the number. The
    // result follows drawing order, so it is top to bottom only while the screen draws its rows
    // that way.
    std::vector<std::string> rows;
    for (const DrawnText& t : p.texts)
        if (t.size == 12 && t.text.find(": SONG_") != std::string::npos) rows.push_back(t.text);
    return rows;
}

TEST(ProjectBrowser, EightRowWindowAlwaysHoldsTheSelection) {
    struct Case {
        // Zero-based, while the rows print numbers from one. With eight rows, selection 9 puts the
        // window's first index at 9 - 7 = 2, which is SONG_3; selection 11 gives 4, which is
        // SONG_5.
        std::size_t selection;
        std::string first, selected, last;
        // SCOPE marks the active project when it is not selected. When it is both, as in the first
        // case, the selected row is expected in CURSOR, so the selection outranks the active mark.
        Colour first_colour;
    } cases[] = {
        // The current project SONG_3 is marked; the tenth selected shows 3..10, the last 5..12.
        {2, "  01: SONG_1", "> 03: SONG_3 [ACTIVE PROJECT]", "  08: SONG_8", THEME[TEXT_PRIMARY]},
        {9, "  03: SONG_3 [ACTIVE PROJECT]", "> 10: SONG_10", "> 10: SONG_10", THEME[SCOPE]},
        {11, "  05: SONG_5", "> 12: SONG_12", "> 12: SONG_12", THEME[TEXT_PRIMARY]},
    };
    for (const Case& c : cases) {
        TrackerModel model;
        model.project.project_name = "SONG_3";
        model.project_list = twelve_projects();
        model.project_browser_open = true;
        model.project_list_index = c.selection;
        RecordingPainter p;
        draw_project_screen(p, BODY, model, "");
        // The title counts the whole list, not the eight rows in view.
        EXPECT_TRUE(has_text(p, "LOAD SAVED PROJECT BUNDLE  (12 FOUND)"));
        const std::vector<std::string> rows = browser_rows(p);
        // Stops the test here on a wrong count, because front() and back() on an empty vector are
        // undefined.
        ASSERT_EQ(rows.size(), 8u) << c.selection;
        EXPECT_EQ(rows.front(), c.first) << c.selection;
        EXPECT_EQ(rows.back(), c.last) << c.selection;
        EXPECT_EQ(p.find_text(c.first)->colour, c.first_colour) << c.selection;
        // Has to be an ASSERT: the next line dereferences what find_text returns, which is null
        // for a missing text.
        ASSERT_TRUE(has_text(p, c.selected)) << c.selection;
        EXPECT_EQ(p.find_text(c.selected)->colour, THEME[CURSOR]);
    }
}

TEST(DeleteConfirmation, WarnsOnlyForTheActiveProjectAndMarksTheChoice) {
    const std::string warning = "(Active project will be deleted and reset to a new blank song)";
    struct Case {
        std::string target;
        // 0 chooses CANCEL and 1 chooses DELETE. The chosen button is expected with "> <" around
        // its label, so looking up the label also checks the marker.
        uint8_t choice;
        bool warned;
        const char* cancel_text;
        const char* delete_text;
    } cases[] = {
        {"CHIP_SYNTH_16", 0, true, "> CANCEL <", "DELETE"},
        {"OTHER_SONG", 1, false, "CANCEL", "> DELETE <"},
    };
    for (const Case& c : cases) {
        TrackerModel model;
        model.delete_confirm_open = true;
        // The model keeps its default project, CHIP_SYNTH_16, so only the first case targets the
        // active one.
        model.delete_target = c.target;
        model.delete_confirm_choice = c.choice;
        RecordingPainter p;
        draw_project_screen(p, BODY, model, "");
        EXPECT_TRUE(has_text(p, "CONFIRM DELETE PROJECT"));
        ASSERT_TRUE(has_text(p, "projects/" + c.target)) << c.target;
        EXPECT_EQ(p.find_text("projects/" + c.target)->colour, THEME[ACCENT]);
        // Compares presence with the flag, so a warning shown for another project fails just as a
        // missing one does.
        EXPECT_EQ(has_text(p, warning), c.warned) << c.target;
        EXPECT_EQ(p.find_text(c.cancel_text)->colour, c.choice == 0 ? THEME[CURSOR] : THEME[TEXT_PRIMARY]);
        // A chosen DELETE is red instead of the cursor colour used for a chosen CANCEL. The
        // parentheses around Colour{...} keep the macro from splitting its argument at the commas.
        EXPECT_EQ(p.find_text(c.delete_text)->colour,
                  c.choice == 1 ? (Colour{255, 85, 85, 255}) : THEME[TEXT_PRIMARY]);
    }
}

}  // namespace
}  // namespace kilnmoth
