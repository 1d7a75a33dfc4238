/*
 * Checks what the mixer, effect and modulator screens draw for known bytes and levels. Each test
 * fills a TrackerModel, draws one screen into a RecordingPainter and then searches the recorded
 * texts and rectangles. Meters and faders are found by colour and column and measured against the
 * mixer's own layout; the other screens are checked by the readable text beside each hex byte. The
 * drawing body and the theme colours are shared by all the tests, and the models leave their
 * palette at its default to match.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ui/effect_screens.h"
#include "ui/mixer_screen.h"
#include "ui/modulators_screen.h"
#include "ui/recording_painter.h"
#include "ui/theme_colours.h"

namespace kilnmoth {
namespace {

const ThemeColours THEME = derive_theme_colours(ThemePalette{});
const Rect BODY{0, 0, 1400, 760};

// Filled rectangles of one colour whose left edge lies in [x0, x1).
std::vector<Rect> rects_of(const RecordingPainter& p, Colour fill, float x0, float x1) {
    std::vector<Rect> out;
    for (const DrawnRect& r : p.rects)
        if (r.fill == fill && r.r.x >= x0 && r.r.x < x1) out.push_back(r.r);
    return out;
}

// Tracks are indexed from 0 but named from 1, so index 2 is T03, the muted one, and index 3 is
// T04, the soloed one.
TEST(MixerScreen, MutedTrackHasAnEmptyFaderButAMovingMeter) {
    TrackerModel model;
    model.project.mixer[2].mute = true;
    model.project.mixer[2].volume = 0xFF;
    model.project.mixer[3].solo = true;
    model.telemetry.track_peaks[2] = 0.5f;
    model.telemetry.track_peaks[3] = 2.0f;  // clamped to full height
    RecordingPainter p;
    draw_mixer_screen(p, BODY, model);
    // Computed from the same body as the drawing, so its slots are where the faders and meters
    // were drawn.
    const MixerLayout l = compute_mixer_layout(BODY);

    const Rect muted = l.fader_slot(2);
    // The volume is at its maximum, so only the mute can account for the missing bar.
    EXPECT_TRUE(rects_of(p, at_opacity(THEME[CURSOR], 0.55f), muted.x, muted.right()).empty());
    const std::vector<Rect> meter = rects_of(p, THEME[SCOPE], muted.x, muted.right());
    ASSERT_EQ(meter.size(), 1u);
    // Bars are inset by 2 at the top and bottom of the slot, which leaves its height less 4 for a
    // full level. In a slot 204 high a peak of 0.5 gives 100, standing 2 above the slot's bottom.
    EXPECT_NEAR(meter[0].h, 0.5f * (muted.h - 4), 1e-3);
    EXPECT_NEAR(meter[0].bottom(), muted.bottom() - 2, 1e-3);

    // Track 1 plays, silenced by track 4's solo: its volume bar is volume / 255 of the slot but
    // faint, its name and values dimmed; a soloed meter is amber.
    const Rect plain = l.fader_slot(0);
    EXPECT_TRUE(rects_of(p, at_opacity(THEME[CURSOR], 0.55f), plain.x, plain.right()).empty());
    const std::vector<Rect> volume = rects_of(p, at_opacity(THEME[CURSOR], 0.18f), plain.x, plain.right());
    ASSERT_EQ(volume.size(), 1u);
    // T02 is neither muted nor soloed itself; it is dimmed because another track is soloed.
    EXPECT_EQ(p.find_text("T02")->colour, THEME[TEXT_MUTED]);
    EXPECT_EQ(p.find_text("T04")->colour, THEME[TEXT_PRIMARY]);
    // No volume was set on this track, so 0xD8 is the model's default: 216 / 255 fills about 85%
    // of the usable height.
    EXPECT_NEAR(volume[0].h, 0xD8 / 255.0f * (plain.h - 4), 1e-3);
    const Rect soloed = l.fader_slot(3);
    const std::vector<Rect> solo_meter = rects_of(p, THEME[ACCENT], soloed.x, soloed.right());
    ASSERT_EQ(solo_meter.size(), 1u);
    // The peak of 2.0 would be twice the usable height; it must stop at one.
    EXPECT_NEAR(solo_meter[0].h, soloed.h - 4, 1e-3);

    for (const char* t : {"T01", "T16", "VOL", "REV", "M-", "-S", "D8"})
        EXPECT_NE(p.find_text(t), nullptr) << t;
}

TEST(TrackFxScreen, RowsShowTheDecodedReadings) {
    // One effect parameter, the byte stored in it and the whole text expected in its row: the byte
    // in hex, then its reading.
    struct Case {
        int param;
        uint8_t value;
        std::string text;
    } cases[] = {
        {0, 0x00, "00 (-15.0 dB)"},      {1, 0x40, "40 (-7.5 dB)"},       {2, 0xFF, "FF (+12.0 dB)"},
        {0, 0x80, "80 (0.0 dB)"},        {3, 0x00, "00 (220 Hz)"},        {3, 0xFF, "FF (4840 Hz)"},
        {5, 0x7C, "7C (7.0-BIT CRUSH)"}, {5, 0xF8, "F8 (24-BIT BYPASS)"}, {6, 0x00, "00 (32x DECIMATE)"},
        {6, 0xF8, "F8 (1x 48kHz)"},      {11, 0x00, "00 (GATE OFF)"},     {11, 0x10, "10 (ACTIVE)"},
    };
    for (const Case& c : cases) {
        TrackerModel model;
        // The active track, the peak and the parameter must all use the same index, since the
        // screen shows the active track; index 4 appears as T05.
        model.active_track = 4;
        // 7.1% is shown as a whole number padded to three places, which gives the extra spaces
        // before the 7 in the title.
        model.telemetry.track_peaks[4] = 0.071f;
        model.project.track_fx[4].params[c.param] = c.value;
        RecordingPainter p;
        draw_track_fx_screen(p, BODY, model);
        EXPECT_NE(p.find_text(c.text), nullptr) << c.text;
        EXPECT_NE(p.find_text("TRACK FX RACK [TRACK T05 | PEAK   7%]"), nullptr);
    }
}

TEST(GlobalFxScreen, ReturnRowsShowTheBusPeaks) {
    TrackerModel model;
    // The first three peaks go to the send rows and the fourth to the output row. 0.05 is padded
    // to " 5", 1.0 widens to "100" and 0.994 must read 99, not 100. The hex bytes in front are the
    // model's defaults, as no parameter is set.
    model.telemetry.bus_peaks = {0.05f, 0.5f, 1.0f, 0.994f};
    RecordingPainter p;
    draw_global_fx_screen(p, BODY, model);
    for (const char* t :
         {"30 (BUS PEAK  5%)", "38 (BUS PEAK 50%)", "40 (BUS PEAK 100%)", "FF (OUT PEAK 99%)", "28 (0.76 Hz)",
          "40 (3/16 DOT-8TH)", "E0", "GLOBAL SEND BUSES (CHORUS / DELAY / REVERB) & MASTER LIMITER"})
        EXPECT_NE(p.find_text(t), nullptr) << t;
}

TEST(ModulatorsScreen, ShowsTheActiveInstrumentsBytesWithTheCursorCell) {
    TrackerModel model;
    // The title gives the instrument number in hex, so 0x12, decimal 18, must appear as 12.
    model.active_instrument = 0x12;
    model.project.instruments[0x12].modulators[2] = {0xAB, 0x01, 0x02, 0x03, 0x04};
    // The cursor row selects the modulator group and the column a byte in it: row 2, column 0 is
    // the 0xAB set above. That group's label takes the cursor colour, while the first group's
    // stays plain.
    model.cursors[ScreenId::Modulators].row = 2;
    model.cursors[ScreenId::Modulators].col = 0;
    RecordingPainter p;
    draw_modulators_screen(p, BODY, model);
    ASSERT_NE(p.find_text("MODULATORS [INST 12]"), nullptr);
    ASSERT_NE(p.find_text("AB (OFF)"), nullptr);
    EXPECT_EQ(p.find_text("AB (OFF)")->colour, THEME[BACKGROUND]);  // on the cursor cell
    EXPECT_EQ(p.find_text("LFO 1 (OSC)")->colour, THEME[CURSOR]);
    EXPECT_EQ(p.find_text("ENV 1 (AHD)")->colour, THEME[TEXT_PRIMARY]);
    EXPECT_NE(p.find_text("REL/TRG"), nullptr);
}

TEST(ModulatorsScreen, DestinationsAndAmountsByNameBesideTheHex) {
    // A group's five bytes and their expected texts. The same byte reads differently by engine and
    // group: destination 04 is FEEDBK for engine 1 but UNUSED for engine 4, and the third byte is
    // a time in groups 0 and 1 but a wave shape in groups 2 and 3. Amounts are shares of 255, so
    // 0x60 is 96 / 255, or +38%.
    struct Case {
        uint8_t engine;
        int group;
        ModulatorGroup bytes;
        std::array<std::string, MODULATOR_BYTES> cells;
    } cases[] = {
        {0,
         1,
         {0x02, 0x60, 0x00, 0x80, 0xF0},
         {"02 (CUTOFF)", "60 (+38%)", "00 (1ms)", "80 (519ms)", "F0 (S90% R10ms)"}},
        {0,
         0,
         {0x01, 0xFF, 0x04, 0x40, 0x20},
         {"01 (AMP ENV)", "FF (FIXED)", "04 (1ms)", "40 (141ms)", "20 (S13% R10ms)"}},
        {1,
         2,
         {0x04, 0x00, 0x03, 0x00, 0x01},
         {"04 (FEEDBK)", "00 (+0%)", "03 (SQUARE)", "00 (0.1Hz)", "01 (RETRIG)"}},
        {0,
         3,
         {0x05, 0xFF, 0x01, 0xFF, 0x00},
         {"05 (WT SCAN)", "FF (+100%)", "01 (TRI)", "FF (24.1Hz)", "00 (FREE)"}},
        {4,
         3,
         {0x04, 0x80, 0x00, 0x00, 0x00},
         {"04 (UNUSED)", "80 (+50%)", "00 (SINE)", "00 (0.1Hz)", "00 (FREE)"}},
        {2,
         2,
         {0x07, 0x10, 0x02, 0x00, 0x00},
         {"07 (OFF)", "10 (+6%)", "02 (SAW)", "00 (0.1Hz)", "00 (FREE)"}},
    };
    for (const Case& c : cases) {
        TrackerModel model;
        model.project.instruments[0].engine = c.engine;
        model.project.instruments[0].modulators[c.group] = c.bytes;
        model.cursors[ScreenId::Modulators].row = 9;  // no cursor cell
        RecordingPainter p;
        draw_modulators_screen(p, BODY, model);
        for (const std::string& cell : c.cells) EXPECT_NE(p.find_text(cell), nullptr) << cell;
    }
}

}  // namespace
}  // namespace kilnmoth
