/*
 * Draws the Song, Chain, Phrase and Table grids into a recording painter and checks the texts,
 * rectangles and lines it captured, so no window is needed. A test fills a TrackerModel with
 * project data, cursors and telemetry, calls a draw function with BODY or a smaller rectangle,
 * then searches the recording by text or by fill colour. The helpers link the two kinds of record
 * by position: a text belongs to a cell when its anchor lies inside that cell's rectangle. Colours
 * are compared exactly, so the expected values are built from the same theme and opacity function
 * as the drawing. A second drawing gets a painter of its own, which keeps the frames apart.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/chain_screen.h"
#include "ui/phrase_screen.h"
#include "ui/recording_painter.h"
#include "ui/song_screen.h"
#include "ui/table_screen.h"
#include "ui/theme_colours.h"

namespace kilnmoth {
namespace {

const ThemeColours THEME = derive_theme_colours(ThemePalette{});
// Each channel is multiplied before the integer division, so the result truncates: 0x64 is 100,
// and 200 / 3 gives 66. The other two come to 78 and 94. Dividing first would give 66, 78 and 94
// for 2 * (c / 3) only by luck of the remainder, so keep the order.
const Colour DIMMED_MUTED{0x64 * 2 / 3, 0x76 * 2 / 3, 0x8E * 2 / 3, 255};
const Colour PLAYHEAD_FILL = at_opacity(THEME[ACCENT], 0.28f);
constexpr Rect BODY{10, 60, 1260, 700};

// All four edges are inclusive, so a text anchored exactly on a border shared by two cells counts
// as inside both.
bool contains(const Rect& r, Vec2 v) {
    return v.x >= r.x && v.x <= r.right() && v.y >= r.y && v.y <= r.bottom();
}

// The texts drawn inside the cell rectangles filled with `fill` (cursor or playhead frames).
std::vector<std::string> texts_in_rects_filled(const RecordingPainter& p, Colour fill) {
    // Results follow the drawing order of the rectangles, then of the texts within each one. That
    // is why the tests can compare against an ordered list. A text lying in two matching
    // rectangles is listed twice.
    std::vector<std::string> found;
    for (const DrawnRect& r : p.rects)
        if (r.fill == fill)
            for (const DrawnText& t : p.texts)
                if (contains(r.r, t.at)) found.push_back(t.text);
    return found;
}

// Searches backwards, which matters when a label and a cell show the same digits and the cell is
// drawn later. The text must have been drawn, because the iterator is dereferenced directly. The
// reference points into the painter's list and is valid as long as that list is unchanged.
const DrawnText& last_text(const RecordingPainter& p, std::string_view text) {
    return *std::find_if(p.texts.rbegin(), p.texts.rend(),
                         [&](const DrawnText& t) { return t.text == text; });
}

// Returns the earliest drawn rectangle with this exact fill around the text's anchor, or nullptr
// when there is none. The pointer refers to the painter's own list.
const DrawnRect* rect_around(const RecordingPainter& p, const DrawnText& t, Colour fill) {
    for (const DrawnRect& r : p.rects)
        if (r.fill == fill && contains(r.r, t.at)) return &r;
    return nullptr;
}

TEST(SongScreen, CellsPlayheadsAndCursor) {
    TrackerModel model;
    // The first index is the song row and the second the track. The values 2A and 35 used below
    // are higher than the last row label, 1F, so those texts can come from cells but not from
    // labels.
    model.project.song_chains[0][1] = 0x00;
    model.project.song_chains[2][0] = 0x2A;
    model.project.song_chains[5][3] = 0x35;
    model.playing = true;
    model.telemetry.track_states[0].playing = true;
    model.telemetry.track_states[0].song_row = 2;
    model.telemetry.track_states[3].playing = true;
    model.telemetry.track_states[3].song_row = 5;
    // A track that is not playing keeps a song row in its telemetry. Row 9 must not be marked,
    // which the two-entry list below confirms.
    model.telemetry.track_states[7].playing = false;
    model.telemetry.track_states[7].song_row = 9;

    RecordingPainter p;
    draw_song_screen(p, BODY, model);
    EXPECT_EQ(last_text(p, "00").colour, THEME[TEXT_PRIMARY]);  // chain 0 is a value (not the row label)
    EXPECT_EQ(last_text(p, "--").colour, DIMMED_MUTED);         // (not the cursor cell at 00)
    EXPECT_EQ(texts_in_rects_filled(p, PLAYHEAD_FILL), (std::vector<std::string>{"2A", "35"}));

    // The cursor on a played cell: cyan with an amber border.
    model.cursors[ScreenId::Song].row = 2;
    // Only the row has moved, so the cursor now sits on row 2 of track 0, the played cell 2A. The
    // cursor's fill replaces the playhead fill there, which leaves 35 as the one remaining match.
    RecordingPainter on_played;
    draw_song_screen(on_played, BODY, model);
    EXPECT_EQ(texts_in_rects_filled(on_played, PLAYHEAD_FILL), (std::vector<std::string>{"35"}));
    const DrawnRect* cursor = rect_around(on_played, *on_played.find_text("2A"), THEME[CURSOR]);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->border, THEME[ACCENT]);

    // Stopped transport: no playheads even though the last telemetry says the tracks played.
    model.playing = false;
    RecordingPainter stopped;
    draw_song_screen(stopped, BODY, model);
    EXPECT_TRUE(texts_in_rects_filled(stopped, PLAYHEAD_FILL).empty());
}

TEST(SongScreen, TrackHeadersAndMeters) {
    TrackerModel model;
    model.project.mixer[0].mute = model.project.mixer[0].solo = true;  // mute wins
    model.project.mixer[1].solo = true;
    model.cursors[ScreenId::Song].col = 2;
    model.telemetry.track_peaks[4] = 0.005f;  // below the meter's floor
    model.telemetry.track_peaks[5] = 1.7f;    // clamped to a full bar
    model.telemetry.track_peaks[6] = 0.5f;

    RecordingPainter p;
    draw_song_screen(p, BODY, model);
    // Header letters show the mixer state: M for mute, S for solo, T for neither. Track numbers
    // are one-based, so column 2 is T03 and takes the cursor colour. T16 checks the last track.
    struct Case {
        const char* label;
        Colour colour;
    } headers[] = {{"M01", THEME[TEXT_MUTED]},   {"S02", THEME[ACCENT]},       {"T03", THEME[CURSOR]},
                   {"T04", THEME[TEXT_PRIMARY]}, {"T16", THEME[TEXT_PRIMARY]}, {"ROW", THEME[TEXT_MUTED]}};
    for (const Case& c : headers) {
        const DrawnText* t = p.find_text(c.label);
        ASSERT_NE(t, nullptr) << c.label;
        EXPECT_EQ(t->colour, c.colour) << c.label;
    }
    // Track 0 is both muted and soloed. It must show M01 without a second header for the solo.
    EXPECT_EQ(p.find_text("S01"), nullptr);

    std::vector<float> meter_widths;
    for (const DrawnRect& r : p.rects)
        if (r.fill == THEME[SCOPE]) meter_widths.push_back(r.r.w);
    // The width left after 56.7 is shared by 16 tracks: 1203.3 / 16 is about 75.21. A full bar is
    // 4 narrower, about 71.21, and a peak of 0.5 gives about 35.60.
    const float cw = (1260 - 56.7f) / 16;
    // Two bars are expected from three peaks, because 0.005 draws none. The count is asserted
    // first so that the indexing below stays in range; the bars arrive in track order, 5 and then
    // 6.
    ASSERT_EQ(meter_widths.size(), 2u);
    EXPECT_NEAR(meter_widths[0], cw - 4, 1e-3);
    EXPECT_NEAR(meter_widths[1], 0.5f * (cw - 4), 1e-3);
}

TEST(SongScreen, RowLabelsAndBeatShading) {
    TrackerModel model;
    model.cursors[ScreenId::Song].row = 5;
    RecordingPainter p;
    draw_song_screen(p, BODY, model);
    // Three label colours are told apart: row 5 has the cursor, row 8 starts a group of four and
    // row 9 is an ordinary row.
    EXPECT_EQ(p.find_text("05")->colour, THEME[CURSOR]);
    EXPECT_EQ(p.find_text("08")->colour, THEME[TEXT_PRIMARY]);
    EXPECT_EQ(p.find_text("09")->colour, THEME[TEXT_MUTED]);
    EXPECT_NE(p.find_text("1F"), nullptr);
    // The width test keeps only bands spanning the whole body, so narrower rectangles with the
    // same fill do not count. With 32 rows in groups of four, 32 / 4 gives the 8 expected bands.
    const auto beat_rows = std::count_if(p.rects.begin(), p.rects.end(), [](const DrawnRect& r) {
        return r.fill == THEME[BEAT_HIGHLIGHT] && r.r.w == BODY.w;
    });
    EXPECT_EQ(beat_rows, 8);
    // Grid lines: 7 beat lines, the header line, the label column and 15 track separators.
    EXPECT_EQ(p.lines.size(), 7u + 1 + 1 + 15);
}

TEST(ChainScreen, CellsTransposeAndPlayedRow) {
    TrackerModel model;
    model.active_chain = 0x0A;
    // A transpose is signed but shown as a raw byte, so -1 appears as FF in two's complement.
    model.project.chains[0x0A][0] = {.phrase = 0x00, .transpose = -1};
    model.project.chains[0x0A][7] = {.phrase = 0x2B, .transpose = 0};
    model.cursors[ScreenId::Chain].row = 7;
    model.cursors[ScreenId::Chain].col = 1;
    model.playing = true;
    model.telemetry.track_states[0].playing = true;
    model.telemetry.track_states[0].chain = 0x0A;
    model.telemetry.track_states[0].chain_row = 7;

    RecordingPainter p;
    draw_chain_screen(p, BODY, model);
    EXPECT_NE(p.find_text("CHAIN 0A   [TRACK T01]"), nullptr);
    EXPECT_EQ(p.find_text("FF")->colour, THEME[TEXT_PRIMARY]);
    // Row 7 holds both the cursor and the played mark, and the label takes ACCENT: being played
    // outranks the cursor colour. Unplayed labels start with a space where the mark would stand,
    // as in \" 06\".
    EXPECT_EQ(p.find_text(">07")->colour, THEME[ACCENT]);
    EXPECT_EQ(p.find_text(" 06")->colour, THEME[TEXT_MUTED]);
    // Only the phrase cell of the played row gets the playhead fill. The transpose cell beside it
    // is under the cursor and is found by the cursor's fill instead.
    EXPECT_EQ(texts_in_rects_filled(p, PLAYHEAD_FILL), (std::vector<std::string>{"2B"}));
    EXPECT_EQ(texts_in_rects_filled(p, THEME[CURSOR]), (std::vector<std::string>{"00"}));  // transpose 0
    for (const char* heading : {"ROW", "PHRASE", "TRANSPOSE"}) EXPECT_NE(p.find_text(heading), nullptr);

    // The track plays another chain: the one shown has no played row.
    model.telemetry.track_states[0].chain = 0x0B;
    RecordingPainter other;
    draw_chain_screen(other, BODY, model);
    EXPECT_EQ(other.find_text(">07"), nullptr);
    EXPECT_EQ(other.find_text(" 07")->colour, THEME[CURSOR]);
    EXPECT_TRUE(texts_in_rects_filled(other, PLAYHEAD_FILL).empty());
}

// The played row of what is shown, whichever track plays it: the active track when it plays the
// shown chain, else the lowest-numbered track that does. Tracks 2 and 5 play chain 0A (rows 3 and
// 9), track 7 plays chain 0B (row 12); the phrases are those chains' numbers, the steps their rows.
TEST(ChainAndPhraseScreens, PlayedRowWhicheverTrackPlaysWhatIsShown) {
    // With chain 0A shown, active track 5 wins with row 9 although track 2 has a lower number.
    // Active track 0 plays nothing and active track 7 plays 0B, so both fall back to track 2 and
    // row 3. Nobody plays 0C, so no row is marked.
    struct Case {
        uint8_t shown;
        std::size_t active_track;
        const char* played_label;  // nullptr: no row is marked
    } cases[] = {
        {0x0A, 2, ">03"}, {0x0A, 5, ">09"}, {0x0A, 0, ">03"},   {0x0A, 7, ">03"},
        {0x0B, 7, ">0C"}, {0x0B, 2, ">0C"}, {0x0C, 2, nullptr}, {0x0C, 0, nullptr},
    };
    for (const Case& c : cases) {
        TrackerModel model;
        model.playing = true;
        // Phrase repeats the chain number and step repeats the chain row, so one expected label
        // serves both screens.
        const auto plays = [&](std::size_t track, uint8_t chain, uint8_t row) {
            model.telemetry.track_states[track] = {.playing = true,
                                                   .chain = chain,
                                                   .phrase = chain,
                                                   .song_row = 0,
                                                   .chain_row = row,
                                                   .step = row};
        };
        plays(2, 0x0A, 3);
        plays(5, 0x0A, 9);
        plays(7, 0x0B, 12);
        model.active_track = c.active_track;
        model.active_chain = c.shown;
        model.active_phrase = c.shown;
        // Row 15 is none of the played rows 3, 9 and 12, which keeps the cursor away from the mark
        // under test.
        model.cursors[ScreenId::Chain].row = model.cursors[ScreenId::Phrase].row = 15;
        for (const bool phrase : {false, true}) {
            RecordingPainter p;
            if (phrase)
                draw_phrase_screen(p, BODY, model);
            else
                draw_chain_screen(p, BODY, model);
            const auto marked = std::find_if(p.texts.begin(), p.texts.end(),
                                             [](const DrawnText& t) { return t.text.starts_with(">"); });
            // The cast makes the shown number print as decimal, 10 for 0A; a uint8_t would be
            // streamed as a character.
            SCOPED_TRACE(testing::Message() << (phrase ? "phrase " : "chain ") << int(c.shown) << " on track "
                                            << c.active_track);
            if (c.played_label == nullptr) {
                EXPECT_EQ(marked, p.texts.end());
            } else {
                ASSERT_NE(marked, p.texts.end());
                EXPECT_EQ(marked->text, c.played_label);
            }
        }
    }
    // Stopped: nothing is marked, whatever the last telemetry said.
    TrackerModel stopped;
    // Track 3 still reports playing, but the model's own playing flag was not set, and that flag
    // decides.
    stopped.telemetry.track_states[3] = {
        .playing = true, .chain = 0, .phrase = 0, .song_row = 0, .chain_row = 4, .step = 4};
    RecordingPainter p;
    draw_chain_screen(p, BODY, stopped);
    EXPECT_EQ(p.find_text(">04"), nullptr);
}

// A window too low for 32 legible rows shows whole beat groups around the cursor.
TEST(SongScreen, LowWindowShowsFewerRowsAroundTheCursor) {
    EXPECT_EQ(song_rows_that_fit(700), 32u);
    EXPECT_EQ(song_rows_that_fit(320), 20u);  // a 640 x 400 window: 16-pt rows, 11.8-pt digits
    EXPECT_EQ(song_rows_that_fit(40), 4u);
    // Window starts are multiples of four and keep the cursor in view. With 20 rows, cursor 15
    // gives rows 4 to 23, and cursor 31 gives 32 - 20 = 12, so the window ends at the last row.
    EXPECT_EQ(song_window_start(0, 20), 0u);
    EXPECT_EQ(song_window_start(15, 20), 4u);
    EXPECT_EQ(song_window_start(31, 20), 12u);

    TrackerModel model;
    model.cursors[ScreenId::Song].row = 0x1F;
    RecordingPainter p;
    draw_song_screen(p, {6, 58, 628, 338}, model);  // the body of a 640 x 400 window
    // The window again starts at 12, so 0B is the last hidden row and 0C the first one shown.
    EXPECT_EQ(p.find_text("0B"), nullptr);
    ASSERT_NE(p.find_text("0C"), nullptr);
    EXPECT_EQ(p.find_text("1F")->colour, THEME[CURSOR]);
    for (const DrawnText& t : p.texts) EXPECT_GE(t.size, 8.5f) << t.text;
}

TEST(PhraseScreen, StepCellTexts) {
    TrackerModel model;
    model.active_phrase = 0x1F;
    model.active_chain = 0x03;
    model.active_track = 4;
    Phrase& ph = model.project.phrases[0x1F];
    // Notes count twelve to an octave from zero: 0x3D is 61, which is 5 * 12 + 1, hence C#5.
    // Likewise 0x30 is 48, or C-4.
    ph[0] = {.note = 0x3D, .velocity = 0x60, .instrument = 0x02};
    ph[0].fx[0] = {.cmd = 0x02, .val = 0x40};
    ph[0].fx[2] = {.cmd = std::nullopt, .val = 0x11};
    // 0x80 is the note-off value and gets its own text, OFF(80), instead of a pitch.
    ph[1].note = 0x80;
    ph[2].note = 0x30;

    RecordingPainter p;
    draw_phrase_screen(p, BODY, model);
    EXPECT_NE(p.find_text("PHRASE 1F   [TRACK T05 / CHAIN 03]"), nullptr);
    // An effect takes two cells here, the command with its number (VOL 02) and the value (40). The
    // dimmed entries are the placeholders for an empty note and a missing command.
    struct Case {
        const char* text;
        Colour colour;
    } cells[] = {
        {"C#5 3D", THEME[BACKGROUND]},  // under the cursor (step 0, NOTE)
        {"OFF(80)", THEME[TEXT_PRIMARY]},
        {"C-4 30", THEME[TEXT_PRIMARY]},
        {"--- --", DIMMED_MUTED},
        {"60", THEME[TEXT_PRIMARY]},
        {"VOL 02", THEME[TEXT_PRIMARY]},
        {"40", THEME[TEXT_PRIMARY]},
        {"---", DIMMED_MUTED},
        {"11", THEME[TEXT_PRIMARY]},  // a value without command still counts when non-zero
    };
    for (const Case& c : cells) {
        const DrawnText* t = p.find_text(c.text);
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(t->colour, c.colour) << c.text;
    }
    for (const char* heading : {"STEP", "NOTE", "VEL", "INST", "FX1", "FX2", "FX3"})
        EXPECT_NE(p.find_text(heading), nullptr) << heading;
}

TEST(PhraseScreen, OnlyTheNoteOfThePlayedStepIsAPlayhead) {
    TrackerModel model;
    // Velocity and instrument are filled in as well, so the single-entry list at the end proves
    // that those cells of the played step stay without the playhead fill.
    model.project.phrases[0][7] = {.note = 0x30, .velocity = 0x70, .instrument = 0x01};
    model.cursors[ScreenId::Phrase].row = 2;
    model.playing = true;
    model.telemetry.track_states[0].playing = true;
    model.telemetry.track_states[0].phrase = 0x00;
    model.telemetry.track_states[0].step = 7;
    RecordingPainter p;
    draw_phrase_screen(p, BODY, model);
    EXPECT_EQ(p.find_text(">07")->colour, THEME[ACCENT]);
    EXPECT_EQ(p.find_text(" 02")->colour, THEME[CURSOR]);
    EXPECT_EQ(texts_in_rects_filled(p, PLAYHEAD_FILL), (std::vector<std::string>{"C-4 30"}));
}

TEST(TableScreen, CommandNamesAloneAndNoPlayheadCells) {
    TrackerModel model;
    model.active_table = 0x05;
    Table& table = model.project.tables[5];
    table[0].transpose = 12;
    table[0].fx[0] = {.cmd = 0x11, .val = 0x20};  // command mod 16: PIT
    table[1].fx[1] = {.cmd = std::nullopt, .val = 0x44};
    table[3].velocity = 0x7F;
    model.cursors[ScreenId::Table].row = 3;
    model.cursors[ScreenId::Table].col = 1;
    model.playing = true;
    model.telemetry.track_states[0].playing = true;
    // The step of the playing track is what marks row 3. Tables get the label mark but no
    // highlighted cell.
    model.telemetry.track_states[0].step = 3;

    RecordingPainter p;
    draw_table_screen(p, BODY, model);
    EXPECT_NE(p.find_text("TABLE 05"), nullptr);
    // The transpose of 12 is shown as the hex byte 0C. Row labels carry a leading space or mark,
    // so they do not match this text.
    EXPECT_EQ(p.find_text("0C")->colour, THEME[TEXT_PRIMARY]);
    EXPECT_EQ(p.find_text("PIT")->colour, THEME[TEXT_PRIMARY]);
    EXPECT_EQ(p.find_text("20")->colour, THEME[TEXT_PRIMARY]);
    EXPECT_EQ(p.find_text("44")->colour, DIMMED_MUTED);  // a value without command is inactive here
    EXPECT_EQ(p.find_text("7F")->colour, THEME[BACKGROUND]);
    EXPECT_EQ(p.find_text(">03")->colour, THEME[ACCENT]);
    EXPECT_TRUE(texts_in_rects_filled(p, PLAYHEAD_FILL).empty());
}

// The block selection tints its cells with CURSOR at 0.18; the cursor cell keeps its own frame on
// top. Each screen tints exactly the cells of the rectangle from the anchor to the cursor.
TEST(GridScreens, SelectedCellsAreTintedUnderTheCursorStyle) {
    // Must be built with the same colour and opacity as the screens use, since the tint is
    // recognised by an exact match.
    const Colour tint = at_opacity(THEME[CURSOR], 0.18f);
    struct Case {
        ScreenId screen;
        void (*draw)(Painter&, const Rect&, const TrackerModel&);
        std::size_t cells;
    } cases[] = {
        {ScreenId::Song, draw_song_screen, 3 * 2 + 1},  // and the cursor track's header, tinted alike
        {ScreenId::Chain, draw_chain_screen, 3 * 2},
        {ScreenId::Phrase, draw_phrase_screen, 3 * 2},
        {ScreenId::Table, draw_table_screen, 3 * 2},
    };
    for (const Case& c : cases) {
        TrackerModel model;
        // Set before the selection starts, because the calls below take no screen and work on the
        // active one.
        model.active_screen = c.screen;
        model.toggle_block_selection();  // anchor at row 0, column 0
        // Two steps down and one right reach row 2, column 1, so the rectangle covers 3 rows by 2
        // columns: 6 cells, or 7 on the Song screen with the header.
        for (int i = 0; i < 2; ++i) model.move_cursor(Direction::Down);
        model.move_cursor(Direction::Right);
        RecordingPainter p;
        c.draw(p, BODY, model);
        std::size_t tinted = 0;
        for (const DrawnRect& r : p.rects) tinted += r.fill == tint ? 1 : 0;
        EXPECT_EQ(tinted, c.cells) << static_cast<int>(c.screen);
        // The cursor cell (row 2, column 1) is drawn over its tint, cyan.
        const auto last_tint = std::find_if(p.rects.rbegin(), p.rects.rend(),
                                            [&](const DrawnRect& r) { return r.fill == tint; });
        ASSERT_NE(last_tint, p.rects.rend());
        // The iterators run backwards, so std::prev gives the rectangle drawn right after the last
        // tint. This check makes sure that there is one before it is read.
        ASSERT_NE(last_tint, p.rects.rbegin());
        EXPECT_EQ(std::prev(last_tint)->fill, THEME[CURSOR]);
        // Equal rectangles show that the cursor covers the very cell that was tinted last, not a
        // neighbour.
        EXPECT_EQ(std::prev(last_tint)->r, last_tint->r);
    }
}

}  // namespace
}  // namespace kilnmoth
