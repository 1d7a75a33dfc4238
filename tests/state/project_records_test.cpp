/*
 * Pins small conversions of project values: note bytes to text, tempo parameters to beats per
 * minute, MIDI channel matching, and screens to names and back.
 */
#include "project/project_records.h"
#include "project/screen_id.h"

#include <gtest/gtest.h>

namespace kilnmoth {
namespace {

TEST(FormatNote, NamesNotesAndNoteOffs) {
    struct Case {
        uint8_t n;
        const char* text;
    };
    // Twelve notes to an octave: 0x3C is 60, octave 5 and step 0; 0x7F is 127, octave 10 and step
    // 7, G.
    for (const Case& c : {Case{0x00, "C-0 00"}, Case{0x3C, "C-5 3C"}, Case{0x7F, "G-10 7F"},
                          Case{0x0D, "C#1 0D"}, Case{0x80, "OFF(80)"}, Case{0xFF, "OFF(FF)"}}) {
        EXPECT_EQ(format_note(c.n), c.text);
    }
}

TEST(Tempo, CombinesIntegerAndTenthsWithFloor) {
    // 0x10 is 16, but the whole part comes out as 30; of 0x0F, 15, only 5 tenths remain.
    EXPECT_FLOAT_EQ(tempo_from_params({0x10, 0x0F, 6, 6, 0, 0, 1, 1}), 30.5f);
    EXPECT_FLOAT_EQ(tempo_from_params({0x80, 0x00, 6, 6, 0, 0, 1, 1}), 128.0f);
    EXPECT_FLOAT_EQ(tempo_from_params({0xFF, 0x09, 6, 6, 0, 0, 1, 1}), 255.9f);
}

TEST(MidiInputChannel, ZeroAndOneAreOmni) {
    for (int ch = 1; ch <= 16; ++ch) {
        EXPECT_TRUE(midi_input_channel_accepts(0, ch));
        EXPECT_TRUE(midi_input_channel_accepts(1, ch));
        EXPECT_EQ(midi_input_channel_accepts(2, ch), ch == 2);
    }
}

TEST(ScreenId, VariantNamesRoundTrip) {
    for (int i = 0; i < NUM_SCREENS; ++i) {
        const auto s = static_cast<ScreenId>(i);
        EXPECT_EQ(screen_from_variant_name(screen_variant_name(s)), s);
    }
    EXPECT_EQ(screen_label(ScreenId::Instrument), "INST");
    EXPECT_FALSE(screen_from_variant_name("song").has_value());
}

}  // namespace
}  // namespace kilnmoth
