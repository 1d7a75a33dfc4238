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
    for (const Case& c : {Case{0x00, "C-0 00"}, Case{0x3C, "C-5 3C"}, Case{0x7F, "G-10 7F"},
                          Case{0x0D, "C#1 0D"}, Case{0x80, "OFF(80)"}, Case{0xFF, "OFF(FF)"}}) {
        EXPECT_EQ(format_note(c.n), c.text);
    }
}

TEST(Tempo, CombinesIntegerAndTenthsWithFloor) {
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

TEST(FreshProject, HoldsTheFixedCountsAndDefaults) {
    const ProjectData p;
    EXPECT_EQ(p.project_name, "CHIP_SYNTH_16");
    EXPECT_EQ(p.chains.size(), 256u);
    EXPECT_EQ(p.phrases.size(), 256u);
    EXPECT_EQ(p.instruments.size(), 64u);
    EXPECT_EQ(p.tables.size(), 64u);
    EXPECT_EQ(p.drum_kits.size(), 64u);
    EXPECT_FALSE(p.song_chains[31][15].has_value());
    EXPECT_EQ(p.mixer[3].volume, 0xD8);
    EXPECT_EQ(p.instruments[0].modulators[2], (ModulatorGroup{0x03, 0x24, 0x00, 0x18, 0x01}));
    const DrumKit kit = default_kit();
    EXPECT_EQ(kit[0], (DrumPadConfig{0, 0, 0x80, 0x90, 0x80, 0xE8, 0x80}));
    EXPECT_EQ(kit[15], (DrumPadConfig{0, 15, 0x80, 0x70, 0x80, 0xD0, 0x80}));
    EXPECT_EQ(p.drum_kits[63], kit);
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
