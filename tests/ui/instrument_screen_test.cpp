/*
 * Checks the instrument editor from the inside out: how bytes become readable text, which rows an
 * engine shows, and how the screen, its side panels and the sample browser are drawn. The
 * formatting and row tests compare strings alone, while the drawing tests fill a TrackerModel,
 * draw it into a recording painter and search the captured texts, rectangles and lines. The engine
 * byte of the current instrument selects the rows and the side panel, so the tests set it before
 * drawing. Several tests rebuild the layout arithmetic by hand, so a change of margins or gaps in
 * a panel has to be repeated here.
 */
#include "ui/instrument_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "main/app_devices.h"
#include "ui/instrument_readings.h"
#include "ui/instrument_rows.h"
#include "ui/instrument_side_panels.h"
#include "ui/recording_painter.h"
#include "ui/sample_browser_overlay.h"

namespace kilnmoth {
namespace {

const ThemeColours THEME = derive_theme_colours(ThemePalette{});
constexpr Rect BODY{10, 60, 1260, 700};

TEST(InstrumentReadings, DecodedBytes) {
    // Value-initialised, so slots not named below are empty. The two unplayable slots keep their
    // file names, which the readings show together with the problem.
    std::array<SampleSlotData, NUM_SAMPLE_SLOTS> bank{};
    bank[2].name = "SNARE_TIGHT";
    bank[5].name = "VOX";
    bank[6] = SampleSlotData::unplayable("gone.wav", "", SampleFileProblem::Missing);
    bank[7] = SampleSlotData::unplayable("bad.wav", "", SampleFileProblem::Unreadable);
    // The readings are held as std::string, so the results outlive the calls that made them and
    // are compared by content. Tune is centred on 0x80 with four steps to a semitone and drops the
    // fraction: 0x84 is +01, and 0xFF is 127 / 4 = 31.75, shown as +31. 0x7F is a quarter below
    // centre and keeps its sign as -00. A program change drops the top bit, so 0x90 reads 10,
    // patch 016. In a slot-and-start byte the high digit is the slot and the low digit the start:
    // 0x23 is slot 2, start 3.
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {format_midi_channel(0x1F), "0F (CH 16)"},
        {format_midi_channel(0x00), "00 (CH 01)"},
        {format_program_change(0x90), "10 (PATCH 016)"},
        {format_program_change(0x7F), "7F (PATCH 127)"},
        {format_cc_lane(0xC0), "40 (VAL 064)"},
        {format_drum_tune(0x7F), "7F (-00 ST)"},
        {format_drum_tune(0x84), "84 (+01 ST)"},
        {format_drum_tune(0x80), "80 (+00 ST)"},
        {format_drum_tune(0x00), "00 (-32 ST)"},
        {format_drum_tune(0xFF), "FF (+31 ST)"},
        {format_filter_mode(0x06), "06 (BANDPASS)"},
        {format_named_choice(0x09, FM_ALGORITHM_LABELS), "09 ((3+4)>2>1 BRANCH)"},
        {format_named_choice(0x0F, DETUNE_VOICING_LABELS), "0F (SUS4 / FIFTHS)"},
        {format_slot_and_start(0x23, bank), "23 (S02:SNARE_TIGHT +3)"},
        {format_slot_and_start(0x5F, bank), "5F (S05:VOX +F)"},
        {std::string(drum_pad_source_name({.source = 0, .model_or_slot = 0x11}, bank)), "SNARE 909"},
        {std::string(drum_pad_source_name({.source = 1, .model_or_slot = 0x15}, bank)), "VOX"},
        // A slot whose file could not be played says so wherever its name appears.
        {format_slot_and_start(0x60, bank), "60 (S06:gone.wav MISSING +0)"},
        {drum_pad_source_name({.source = 1, .model_or_slot = 0x07}, bank), "bad.wav UNREADABLE"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(InstrumentRows, EngineSpecificRows) {
    // The cases differ only in the engine, so a different reading of the same row comes from the
    // engine alone. Row 3 shows 01 as SAW for Wave, VOWEL FORMANT for Macro and CH 02 for MIDI
    // out.
    struct Case {
        EngineKind engine;
        std::size_t row;  // 0-based
        const char* label;
        const char* value;
    } cases[] = {
        {EngineKind::Wave, 0, "ENGINE TYPE", "WAVE"},
        {EngineKind::Wave, 3, "OSC SHAPE", "01 (SAW)"},
        {EngineKind::Wave, 6, "HARD SYNC", "00"},
        {EngineKind::Wave, 7, "FILTER MODE", "00 (LOWPASS)"},
        {EngineKind::Wave, 8, "FILTER CUTOFF", "E0"},
        {EngineKind::Wave, 11, "STEREO PAN", "80"},
        {EngineKind::Fm, 4, "OP RATIOS", "80 (1:2:3:4 HARM)"},
        {EngineKind::Macro, 3, "MACRO ALGO", "01 (VOWEL FORMANT)"},
        {EngineKind::Detune, 5, "SUB OSCILLATOR", "40"},
        {EngineKind::Sampler, 4, "WAV SLOT / START", "80 (S08:EMPTY +0)"},
        {EngineKind::Sampler, 6, "PITCH / MIC REC", "00 (STANDBY)"},
        {EngineKind::MidiOut, 3, "MIDI CHANNEL (1-16)", "01 (CH 02)"},
        {EngineKind::MidiOut, 4, "PROGRAM CHANGE", "00 (PATCH 000)"},
        {EngineKind::MidiOut, 5, "CC LANE A (CC#01 MOD)", "40 (VAL 064)"},
        {EngineKind::MidiOut, 8, "CC LANE C (CC#74 CUT)", "E0"},
        {EngineKind::MidiOut, 11, "CC LANE D (CC#10 PAN)", "80"},
        {EngineKind::MidiOut, 14, "SEND REVERB", "30"},
    };
    for (const Case& c : cases) {
        TrackerModel model;
        // The project stores the engine as a plain byte, hence the cast from the enum.
        model.current_instrument().engine = static_cast<uint8_t>(c.engine);
        const auto rows = instrument_rows(model);
        EXPECT_EQ(rows[c.row].label, c.label) << static_cast<int>(c.engine) << " row " << c.row;
        EXPECT_EQ(rows[c.row].value, c.value) << static_cast<int>(c.engine) << " row " << c.row;
    }
}

TEST(InstrumentRows, DrumPageOfTheSelectedPad) {
    TrackerModel model;
    // Set before current_instrument() is used, so that the engine is written to instrument 2, the
    // one whose kit is edited below.
    model.active_instrument = 2;
    model.current_instrument().engine = static_cast<uint8_t>(EngineKind::Drum);
    model.selected_pad = 3;
    // Kits are indexed by instrument and then by pad: instrument 2, pad 3.
    DrumPadConfig& pad = model.project.drum_kits[2][3];
    // The bytes differ from one another, so a row reading the wrong field would show a wrong
    // value. Source 1 means a sample, which makes 0x04 a bank slot and brings in the name
    // HAT_OPEN.
    pad = {.source = 1,
           .model_or_slot = 0x04,
           .tune = 0x7F,
           .decay = 0x40,
           .tone = 0x90,
           .level = 0xA0,
           .pan = 0x70};
    model.sample_bank[4].name = "HAT_OPEN";
    const auto rows = instrument_rows(model);
    // The rows after the engine type describe the selected pad up to PAD PAN. The KIT and SEND
    // rows that follow are not set by this test and show the model's defaults.
    const std::pair<const char*, const char*> want[] = {
        {"ENGINE TYPE", "DRUM"},
        {"SELECTED PAD", "03 [OHH]"},
        {"PAD SOURCE", "01 (SAMPLE)"},
        {"MODEL / SLOT", "04 (HAT_OPEN)"},
        {"PAD TUNE", "7F (-00 ST)"},
        {"PAD DECAY", "40"},
        {"PAD TONE", "90"},
        {"PAD LEVEL", "A0"},
        {"PAD PAN", "70"},
        {"KIT FILTER MODE", "00 (LOWPASS)"},
        {"KIT CUTOFF", "E0"},
        {"KIT RESONANCE", "20"},
        {"KIT AMP DRIVE", "C0"},
        {"SEND DELAY", "18"},
        {"SEND REVERB", "30"},
    };
    // The loop is bounded by the rows, not by this table, so the table needs an entry for each
    // row; a new row must be added to both.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, want[i].first);
        EXPECT_EQ(rows[i].value, want[i].second);
    }
}

TEST(InstrumentScreen, TitleAndSidePanelByEngine) {
    // A null panel text also means that the list is expected to take the full width, so the field
    // drives two checks.
    struct Case {
        EngineKind engine;
        const char* title;
        const char* panel_text;  // a text only that panel draws; null: no panel
    } cases[] = {
        {EngineKind::Wave, "INSTRUMENT 03 [WAVE]", nullptr},
        {EngineKind::Fm, "INSTRUMENT 03 [FM]", nullptr},
        {EngineKind::Sampler, "INSTRUMENT 03 [SAMPLER]", "WAV 08: EMPTY (0.00s @ 48kHz)"},
        {EngineKind::MidiOut, "INSTRUMENT 03 [MIDI OUT]", "OUTBOUND MIDI STREAM (NOTES / PROG / 4x CC):"},
        {EngineKind::Drum, "INSTRUMENT 03 [DRUM]", "16 PAD DRUM MATRIX"},
    };
    for (const Case& c : cases) {
        TrackerModel model;
        model.active_instrument = 3;
        model.current_instrument().engine = static_cast<uint8_t>(c.engine);
        RecordingPainter p;
        draw_instrument_screen(p, BODY, model);
        EXPECT_NE(p.find_text(c.title), nullptr) << c.title;
        if (c.panel_text) {
            EXPECT_NE(p.find_text(c.panel_text), nullptr) << c.title;
        }
        // With a panel the list narrows to 0.56 of the body: the selected row's tint shows its width.
        const auto tint = std::find_if(p.rects.begin(), p.rects.end(), [](const DrawnRect& r) {
            return r.fill == at_opacity(THEME[CURSOR], 0.12f);
        });
        ASSERT_NE(tint, p.rects.end());
        // With a panel, the list is 0.56 * 1260 = 705.6 wide and ends at x = 715.6. Without one it
        // keeps the full 1260.
        EXPECT_NEAR(tint->r.w, c.panel_text ? 0.56f * BODY.w : BODY.w, 1e-3) << c.title;
        // The footer's file name runs the body's whole width: every panel ends above it.
        const auto file_name = std::find_if(p.texts.begin(), p.texts.end(),
                                            [](const DrawnText& t) { return t.text.ends_with(".kmi"); });
        ASSERT_NE(file_name, p.texts.end()) << c.title;
        // The limit is 10 + 0.57 * 1260 = 728.2, just right of the narrowed list, so rectangles
        // starting there are taken as the panel's. Full-width rows start further left and are
        // skipped.
        for (const DrawnRect& r : p.rects)
            if (r.r.x >= BODY.x + 0.57f * BODY.w) {
                EXPECT_LE(r.r.bottom(), file_name->at.y) << c.title;
            }
    }
}

TEST(SampleView, WaveformColumnsAndSliceMarks) {
    TrackerModel model;
    InstrumentSlot& ins = model.current_instrument();
    ins.engine = static_cast<uint8_t>(EngineKind::Sampler);
    // The high digit picks slot 2, the one filled below.
    ins.param_b = 0x20;
    ins.param_a = 0x05;  // eight slices
    // 24000 samples at 48 kHz last the 0.50 s in the heading. The constant level gives each column
    // the same peak, so checking one column's height is enough.
    model.sample_bank[2] = SampleSlotData::from_samples("LOOP", {}, std::vector<float>(24000, 0.5f));
    model.instrument_message = "SLICED";
    RecordingPainter p;
    const Rect panel{700, 100, 400, 150};
    draw_sample_view(p, panel, model, THEME);
    EXPECT_EQ(p.find_text("WAV 02: LOOP (0.50s @ 48kHz)")->colour, THEME[CURSOR]);
    EXPECT_EQ(p.find_text("SLICED")->colour, THEME[TEXT_PRIMARY]);
    // Lines are told apart by colour alone: SCOPE for the waveform, faded ACCENT for the slice
    // marks.
    const auto count = [&](Colour c) {
        return std::count_if(p.lines.begin(), p.lines.end(),
                             [&](const DrawnPath& l) { return l.colour == c; });
    };
    EXPECT_EQ(count(THEME[SCOPE]), 128);
    // Eight slices need seven marks, since only the inner boundaries are drawn.
    EXPECT_EQ(count(at_opacity(THEME[ACCENT], 0.45f)), 7);
    // Column 0: half the band's 0.46 either side of the centre, for a peak of 0.5.
    const DrawnPath& first = *std::find_if(p.lines.begin(), p.lines.end(),
                                           [](const DrawnPath& l) { return l.colour == THEME[SCOPE]; });
    // The panel ends at y = 250. Taking 20 off the bottom and 22 off the top leaves a band of 108.
    const float band = (250 - 20) - (100 + 22);
    // The line runs from its upper to its lower end, so the difference is positive: 2 * 0.5 * 0.46
    // * 108 = 49.68.
    EXPECT_NEAR(first.points[1].y - first.points[0].y, 2 * 0.5f * 0.46f * band, 1e-3);
    // Columns are drawn at their middle. The 400-wide panel loses 8 on each side, so 384 / 128
    // makes a column 3 wide and the first sits at 708 + 1.5 = 709.5.
    EXPECT_NEAR(first.points[0].x, 708 + 0.5f * (384.0f / 128), 1e-3);
}

TEST(SampleView, LiveMicrophoneTakeGrowsInAmber) {
    TrackerModel model;
    model.current_instrument().engine =
        static_cast<uint8_t>(EngineKind::Wave);  // a recording shows the view on any engine
    AppDevices devices = open_app_devices(nullptr, nullptr);
    devices.mic->start_recording();
    // Recording has to be started before polling. The assertion that follows makes sure that the
    // polls delivered samples, otherwise there would be no take to draw.
    for (int i = 0; i < 10; ++i) devices.mic->poll_input();  // the synthetic take
    ASSERT_FALSE(devices.mic->take().empty());
    // The screen receives the model and not the devices, so their state has to be carried over
    // after the last poll and before drawing.
    read_app_devices(devices, model.devices);

    RecordingPainter p;
    draw_instrument_screen(p, BODY, model);
    // Matched by its beginning only, because the length after the bracket depends on how much was
    // recorded.
    const auto heading = std::find_if(p.texts.begin(), p.texts.end(), [](const DrawnText& t) {
        return t.text.starts_with("LIVE MIC CAPTURE [SLOT 08] (");
    });
    ASSERT_NE(heading, p.texts.end());
    EXPECT_EQ(heading->colour, THEME[ACCENT]);
    // A live take draws its 128 columns in full ACCENT, where a stored sample uses SCOPE.
    const auto amber_columns = std::count_if(p.lines.begin(), p.lines.end(),
                                             [](const DrawnPath& l) { return l.colour == THEME[ACCENT]; });
    EXPECT_EQ(amber_columns, 128);
    const auto bordered = std::find_if(p.rects.begin(), p.rects.end(), [](const DrawnRect& r) {
        return r.border == THEME[ACCENT] && r.border_width >= 1.5f;  // drawn larger beside a large list
    });
    EXPECT_NE(bordered, p.rects.end());
}

TEST(MidiMonitor, PlaceholdersWithoutTraffic) {
    TrackerModel model;
    RecordingPainter p;
    // Nothing was sent or received, so both halves show their placeholder and the tick count is 0.
    draw_midi_monitor(p, {700, 100, 440, 320}, model, THEME);
    EXPECT_EQ(p.find_text("-- MIDI OUT TRANSMIT READY --")->colour, THEME[TEXT_MUTED]);
    EXPECT_EQ(p.find_text("-- USB MIDI INPUT READY --")->colour, THEME[TEXT_MUTED]);
    EXPECT_NE(p.find_text("OUT PORT: INTERNAL MONITOR (NO EXT PORT) | 24-PPQN TICKS: 0"), nullptr);
}

TEST(MidiMonitor, NarrowPanelShortensLinesButKeepsTheTickCount) {
    TrackerModel model;
    const Rect panel{361, 100, 255, 232};  // beside the list of a 640 x 400 window
    RecordingPainter p;
    draw_midi_monitor(p, panel, model, THEME);
    // Only the start and the end of the line are checked: shortening may remove text between them,
    // but the tick count must survive.
    const auto out = std::find_if(p.texts.begin(), p.texts.end(),
                                  [](const DrawnText& t) { return t.text.starts_with("OUT"); });
    ASSERT_NE(out, p.texts.end());
    EXPECT_TRUE(out->text.ends_with("TICKS: 0")) << out->text;
    // The painter's own measurement is used at the size the text was drawn. The panel's right edge
    // is 616, so a text may reach 608 at most.
    for (const DrawnText& t : p.texts)
        EXPECT_LE(t.at.x + p.measure_text(t.text, t.size).x, panel.right() - 8) << t.text;
}

TEST(DrumMatrix, PadLayoutFlashesAndInfoBar) {
    TrackerModel model;
    model.current_instrument().engine = static_cast<uint8_t>(EngineKind::Drum);
    model.selected_pad = 1;
    model.project.drum_kits[0][1].decay = 0x80;
    model.project.drum_kits[0][1].level = 0xD0;
    model.pad_flash[5] = 1.0f;
    model.pad_flash[6] = 0.5f;
    model.pad_flash[7] = 0.03f;  // faint: tinted, no cyan border yet
    const Rect panel{700, 100, 435, 400};
    RecordingPainter p;
    draw_drum_matrix(p, panel, model, THEME);

    // The 35 is two margins of 10 and three gaps of 5, which leaves 400 / 4 = 100 per pad. The
    // height is (334 - 15) / 4 = 79.75.
    const float pad_w = (435 - 35) / 4.0f;
    const float pad_h = ((400 - 34 - 32) - 15) / 4.0f;
    // Rows count from the top while pads count from the bottom, so a pad's number is (3 - row) * 4
    // + col: row 2, column 1 is pad 5.
    const auto pad_rect = [&](int row, int col) {
        return Rect{710 + col * (pad_w + 5), 132 + row * (pad_h + 5), pad_w, pad_h};
    };
    // Rectangles are compared with ==, so the layout has to be reproduced exactly and not merely
    // closely.
    const auto rect_at = [&](const Rect& r) {
        return std::find_if(p.rects.begin(), p.rects.end(), [&](const DrawnRect& d) { return d.r == r; });
    };
    // Pad 12 top left, pad 0 bottom left; the selected pad 1 is framed in amber.
    EXPECT_EQ(p.find_text("KICK")->at, (Vec2{pad_rect(3, 0).centre().x, pad_rect(3, 0).centre().y + 3}));
    EXPECT_EQ(p.find_text("SHAKER")->at, (Vec2{pad_rect(0, 0).centre().x, pad_rect(0, 0).centre().y + 3}));
    // Row 3, column 1 is pad 1, at x = 815 and y = 386.25.
    const auto selected = rect_at(pad_rect(3, 1));
    ASSERT_NE(selected, p.rects.end());
    EXPECT_EQ(selected->fill, THEME[BEAT_HIGHLIGHT]);
    EXPECT_EQ(selected->border_width, 2);
    EXPECT_EQ(selected->border, THEME[ACCENT]);

    // A flash of 1 fills the pad with plain ACCENT, and weaker ones give a mix. At 0.5 the border
    // is already cyan and the name white, while at 0.03 the usual thin border and the slightly
    // faded name remain.
    struct Flash {
        int row, col;
        Colour fill;
        float border_width;
        Colour border;
        Colour name;
    } flashes[] = {
        {2, 1, THEME[ACCENT], 1.5f, THEME[CURSOR], {255, 255, 255, 255}},  // pad 5 at full flash
        {2, 2, Colour{0x8D, 0x6A, 0x36, 255}, 1.5f, THEME[CURSOR], {255, 255, 255, 255}},
        {2, 3, Colour{0x22, 0x20, 0x21, 255}, 1, THEME.grid_line, at_opacity(THEME[TEXT_PRIMARY], 0.85f)},
    };
    for (const Flash& f : flashes) {
        const auto r = rect_at(pad_rect(f.row, f.col));
        ASSERT_NE(r, p.rects.end());
        EXPECT_EQ(r->fill, f.fill) << f.col;
        EXPECT_EQ(r->border_width, f.border_width) << f.col;
        EXPECT_EQ(r->border, f.border) << f.col;
    }
    EXPECT_EQ(p.find_text("TOM L")->colour, (Colour{255, 255, 255, 255}));
    EXPECT_EQ(p.find_text("TOM H")->colour, at_opacity(THEME[TEXT_PRIMARY], 0.85f));
    // Without a message the bar describes the selected pad, with the decay and level set above as
    // hex bytes.
    EXPECT_NE(p.find_text("PAD 01 [SNARE] | SNARE 909 | DEC:80 LVL:D0"), nullptr);

    model.instrument_message = "PREVIEWING PAD 01 [SNARE] (INST 00)";
    RecordingPainter with_message;
    draw_drum_matrix(with_message, panel, model, THEME);
    EXPECT_NE(with_message.find_text("PREVIEWING PAD 01 [SNARE] (INST 00)"), nullptr);

    // A message about another instrument's pad (previewed from the Phrase screen) stays off this one.
    model.instrument_message = "PREVIEWING PAD 05 [TOM L] (INST 01)";
    // The message now belongs to instrument 1 while instrument 0 is shown, so the bar returns to
    // the pad description.
    model.instrument_message_instrument = 1;
    RecordingPainter other;
    draw_drum_matrix(other, panel, model, THEME);
    EXPECT_EQ(other.find_text("PREVIEWING PAD 05 [TOM L] (INST 01)"), nullptr);
    EXPECT_NE(other.find_text("PAD 01 [SNARE] | SNARE 909 | DEC:80 LVL:D0"), nullptr);
}

TEST(SampleBrowser, WindowOfElevenFollowsTheSelection) {
    // The selection moves down to the last of eleven visible lines before the list scrolls, so the
    // start is the selection minus 10 and never below 0: 25 gives 15, 11 gives 1 and 4 gives 0.
    struct Case {
        std::size_t count, selection, start;
    } cases[] = {{30, 25, 15}, {11, 10, 0}, {12, 10, 0}, {12, 11, 1}, {30, 29, 19}, {5, 4, 0}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(sample_browser_window_start(c.count, c.selection), c.start)
            << c.count << " " << c.selection;
}

TEST(SampleBrowser, OverlayEntriesAndFooter) {
    TrackerModel model;
    model.sample_browser_open = true;
    model.browser_dir = "samples/drums";
    model.selected_pad = 2;
    model.browser_entries.push_back({"..", "samples", true});
    model.browser_entries.push_back({"kick", "samples/drums/kick", true});
    // Two folders come first, so file i is entry i + 2. Entry 25 is i = 23, hit_33, and the window
    // of entries 15 to 25 begins with hit_23. The absent names hit_22 and hit_34 are the
    // neighbours just outside it.
    for (int i = 0; i < 28; ++i)
        model.browser_entries.push_back({"hit_" + std::to_string(10 + i) + ".wav", "x.wav", false});
    model.browser_index = 25;
    model.project.instruments[0].engine = ENGINE_DRUM;
    RecordingPainter p;
    draw_sample_browser_overlay(p, BODY, model, THEME);
    EXPECT_NE(p.find_text("SAMPLE BROWSER [INST 00 CHH PAD 02]: samples/drums"), nullptr);
    EXPECT_EQ(p.find_text("> [WAV] hit_33.wav")->colour, THEME[CURSOR]);
    EXPECT_EQ(p.find_text("  [WAV] hit_23.wav")->colour, THEME[TEXT_PRIMARY]);  // entry 15, the first shown
    EXPECT_EQ(p.find_text("  [WAV] hit_22.wav"), nullptr);
    EXPECT_EQ(p.find_text("  [WAV] hit_34.wav"), nullptr);
    // The position is shown one-based, so index 25 is item 26.
    EXPECT_NE(p.find_text("ITEM 26 OF 30"), nullptr);

    // At the top the selected line carries the mark and the cursor colour. An unselected folder is
    // drawn in ACCENT, unlike the files, which use TEXT_PRIMARY.
    model.browser_index = 0;
    RecordingPainter top;
    draw_sample_browser_overlay(top, BODY, model, THEME);
    EXPECT_EQ(top.find_text("> [DIR] .. (UP TO PARENT)")->colour, THEME[CURSOR]);
    EXPECT_EQ(top.find_text("  [DIR] kick/")->colour, THEME[ACCENT]);

    // Each file shows its type.
    model.browser_entries.resize(2);
    // The upper-case extension is kept in the name, and the type tag reads FLAC. For vox.aif the
    // tag is the longer AIFF, so it is not a plain copy of the extension.
    model.browser_entries.push_back({"pad.FLAC", "samples/pad.FLAC", false});
    model.browser_entries.push_back({"vox.aif", "samples/vox.aif", false});
    RecordingPainter typed;
    draw_sample_browser_overlay(typed, BODY, model, THEME);
    EXPECT_NE(typed.find_text("  [FLAC] pad.FLAC"), nullptr);
    EXPECT_NE(typed.find_text("  [AIFF] vox.aif"), nullptr);

    // An empty list must still draw: a notice takes the place of the entries and the footer counts
    // 0.
    model.browser_entries.clear();
    RecordingPainter empty;
    draw_sample_browser_overlay(empty, BODY, model, THEME);
    EXPECT_NE(empty.find_text("NO AUDIO FILES FOUND IN THIS DIRECTORY"), nullptr);
    EXPECT_NE(empty.find_text("0 ITEMS"), nullptr);
}

TEST(SampleBrowser, TitleNamesTheSlotASamplerFills) {
    TrackerModel model;
    model.active_instrument = 0x0B;
    model.project.instruments[0x0B].engine = ENGINE_SAMPLER;
    model.project.instruments[0x0B].param_b = 0x45;  // plays slot 4
    model.selected_pad = 5;                          // a drum pad means nothing here
    EXPECT_EQ(sample_browser_title(model), "SAMPLE BROWSER [INST 0B SLOT 04]: ");
    // The same model now names the pad instead of the slot. The byte 0x45 is still there, but a
    // drum instrument is titled by its selected pad, 5.
    model.project.instruments[0x0B].engine = ENGINE_DRUM;
    EXPECT_EQ(sample_browser_title(model), "SAMPLE BROWSER [INST 0B TOM L PAD 05]: ");
}

}  // namespace
}  // namespace kilnmoth
