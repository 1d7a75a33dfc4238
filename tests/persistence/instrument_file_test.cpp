// The instrument file: what is written reads back whole, samples included; the slots an instrument
// plays and their renumbering; and damaged or foreign bytes refused with a reason, never a crash.
#include "persistence/instrument_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "persistence/file_io.h"
#include "synth/engine_tables.h"

namespace kilnmoth {
namespace {

// Builds the instrument that most tests here start from: two sample pads, on slots 3 and 9, and
// one sample for each. Just one table row sets a velocity, and the byte offsets in the damage test
// count on that, on the kit's size and on the first sample's name, so a change here can move them.
InstrumentFile drum_instrument() {
    InstrumentFile f;
    f.records.instrument.engine = ENGINE_DRUM;
    f.records.instrument.cutoff = 0x42;
    f.records.instrument.modulators[2][0] = 0x07;
    f.records.table[3].transpose = 5;
    f.records.table[3].velocity = 0x40;
    f.records.kit = default_kit();
    f.records.kit[0] = DrumPadConfig{1, 0x03, 0x80, 0x40, 0x40, 0xC0, 0x80};  // a sample pad on slot 3
    f.records.kit[5] = DrumPadConfig{1, 0x19, 0x80, 0x40, 0x40, 0xC0, 0x80};  // slot 0x19 % 16 = 9
    std::vector<float> hit(300);
    for (std::size_t i = 0; i < hit.size(); ++i) hit[i] = std::sin(0.1f * static_cast<float>(i)) * 0.7f;
    f.samples.push_back({3, "kick.wav", hit});
    f.samples.push_back({9, "snare.wav", std::vector<float>(50, -0.25f)});
    return f;
}

TEST(InstrumentFile, RoundTripKeepsTheInstrumentItsTableKitAndSamples) {
    const InstrumentFile original = drum_instrument();
    const std::vector<uint8_t> bytes = encode_instrument_file(original);
    ASSERT_GE(bytes.size(), 5u);
    // The file starts with four magic bytes and a version byte. The size check above keeps begin()
    // + 5 inside the vector.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5),
              (std::vector<uint8_t>{'K', 'M', 'I', '1', 1}));
    const auto decoded = decode_instrument_file(bytes);
    // The message is evaluated only when the assertion fails, and then the variant holds the
    // reason; on success this std::get would throw.
    ASSERT_TRUE(std::holds_alternative<InstrumentFile>(decoded)) << std::get<std::string>(decoded);
    EXPECT_EQ(std::get<InstrumentFile>(decoded), original);
}

// The fuzz seeds are written by hand from the layout in the header (and README): they must read.
TEST(InstrumentFile, TheHandWrittenSeedsOfTheLayoutRead) {
    // A round trip alone would still pass if encoder and decoder changed their layout together;
    // files not made by the encoder catch that. The source folder's path makes the test
    // independent of the working directory.
    const std::filesystem::path seeds =
        std::filesystem::path(KILNMOTH_SOURCE_DIR) / "fuzz/corpus/instrument_file_fuzz";
    const auto drum = read_file_bytes(seeds / "drum_one_sample.kmi");
    ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(drum));
    const auto decoded = decode_instrument_file(std::get<std::vector<uint8_t>>(drum));
    ASSERT_TRUE(std::holds_alternative<InstrumentFile>(decoded)) << std::get<std::string>(decoded);
    const InstrumentFile& f = std::get<InstrumentFile>(decoded);
    EXPECT_EQ(f.records.instrument.engine, ENGINE_DRUM);
    ASSERT_EQ(f.samples.size(), 1u);
    EXPECT_EQ(f.samples[0].slot, 3);
    EXPECT_EQ(f.samples[0].name, "kick.wav");
    EXPECT_EQ(f.samples[0].samples.size(), 24u);
    EXPECT_EQ(instrument_sample_slots(f.records), std::vector<uint8_t>{3});
}

TEST(InstrumentFile, SlotsPlayedAndTheirRenumbering) {
    InstrumentRecords drum = drum_instrument().records;
    EXPECT_EQ(instrument_sample_slots(drum), (std::vector<uint8_t>{3, 9}));
    // Indexed by the old slot and holding the new one; slots the instrument doesn't play stay
    // empty.
    std::array<std::optional<uint8_t>, NUM_SAMPLE_SLOTS> moved{};
    moved[3] = 12;
    moved[9] = 0;
    const InstrumentRecords renumbered = renumber_sample_slots(drum, moved);
    EXPECT_EQ(renumbered.kit[0].model_or_slot, 12);
    // The pad held 0x19, which plays slot 9. The new number replaces the whole value, giving 0
    // rather than 0x10.
    EXPECT_EQ(renumbered.kit[5].model_or_slot, 0);
    EXPECT_EQ(renumbered.kit[1], drum.kit[1]);  // a synthesized pad keeps its model

    InstrumentRecords sampler;
    sampler.instrument.engine = ENGINE_SAMPLER;
    sampler.instrument.param_b = 0x35;  // slot 3, start 5
    EXPECT_EQ(instrument_sample_slots(sampler), std::vector<uint8_t>{3});
    // The high half of the byte is the slot and the low half the start: slot 3 becomes 12 (0xC)
    // and start 5 stays, so 0x35 turns into 0xC5.
    EXPECT_EQ(renumber_sample_slots(sampler, moved).instrument.param_b, 0xC5);

    InstrumentRecords wave;
    wave.instrument.engine = ENGINE_WAVE;
    // The same byte as the sampler's, but for this engine it names no slot, so it must be neither
    // listed nor renumbered.
    wave.instrument.param_b = 0x35;
    EXPECT_TRUE(instrument_sample_slots(wave).empty());
    EXPECT_EQ(renumber_sample_slots(wave, moved).instrument.param_b, 0x35);
}

TEST(InstrumentFile, DamagedOrForeignBytesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = encode_instrument_file(drum_instrument());
    // Every cut short of the whole file is refused (the WAV data ends the file).
    for (std::size_t cut = 0; cut < good.size(); cut += 7) {
        // The first cut, at 0, is an empty file; the loop then goes on in steps of 7 bytes.
        const auto r = decode_instrument_file(std::span(good).first(cut));
        EXPECT_TRUE(std::holds_alternative<std::string>(r)) << "cut at " << cut;
    }
    struct Case {
        const char* what;
        std::size_t offset;
        uint8_t value;
        const char* reason;
    };
    // 5 header bytes, 35 for the instrument, 16 table rows of 8 plus one byte for the single
    // velocity, and 16 pads of 7 make 281. The first sample's slot number then lies at 289 and its
    // WAV data at 314, an offset that includes the 8 letters of "kick.wav".
    const std::size_t records_end = 5 + 35 + (16 * 8 + 1 /* one velocity present */) + 16 * 7;
    for (const Case& c :
         {Case{"magic", 0, 'X', "not an instrument file"}, Case{"version", 4, 2, "newer Kilnmoth (format 2)"},
          Case{"optional tag", 5 + 35 + 1, 7, "optional tag 7"},
          Case{"slot number", records_end + 8, 16, "sample 1: slot 16"},
          Case{"WAV header", records_end + 8 + 1 + 8 + 8 + 8, 'X', "sample 1: not a WAV file"}}) {
        // A fresh copy each time, so one damaged byte alone must lead to the expected reason.
        std::vector<uint8_t> bad = good;
        ASSERT_LT(c.offset, bad.size()) << c.what;
        bad[c.offset] = c.value;
        const auto r = decode_instrument_file(bad);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.what;
        EXPECT_NE(std::get<std::string>(r).find(c.reason), std::string::npos)
            << c.what << ": " << std::get<std::string>(r);
    }
    InstrumentFile twice = drum_instrument();
    // The encoder writes the repeated slot as it is given; the refusal comes from the decoder.
    twice.samples[1].slot = 3;
    const auto r = decode_instrument_file(encode_instrument_file(twice));
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find("slot 3 twice"), std::string::npos);
    // The extension is matched without regard to case.
    EXPECT_TRUE(is_instrument_file("lead.KMI"));
    EXPECT_FALSE(is_instrument_file("lead.kmb"));
}

}  // namespace
}  // namespace kilnmoth
