// The Standard MIDI File writer's own bytes: variable-length quantities and chunk layout.
#include <gtest/gtest.h>

#include <vector>

#include "persistence/smf_test_reader.h"
#include "persistence/standard_midi_file.h"

namespace kilnmoth {
namespace {

TEST(StandardMidiFile, VariableLengthQuantities) {
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {0x00, {0x00}},
        {0x40, {0x40}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},  // beyond four bytes: the largest value
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        append_variable_length(out, c.value);
        EXPECT_EQ(out, c.bytes) << std::hex << c.value;
    }
}

TEST(StandardMidiFile, HeaderAndTrackChunksAreLaidOutInOrder) {
    std::vector<SmfTrack> tracks(2);
    tracks[0].tempo(0, 0x1234567);  // too large for three bytes: limited
    tracks[0].end_of_track(0);
    tracks[1].note_on(0x80, 0x13, 0xC8, 0x85);  // channel, key and velocity masked
    tracks[1].note_off(5, 3, 0x48);
    tracks[1].end_of_track(0);
    const std::vector<uint8_t> bytes = standard_midi_file_bytes(96, tracks);

    const std::vector<uint8_t> header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96};
    const std::vector<uint8_t> conductor = {'M', 'T',  'r',  'k', 0,    0,    0,    11,  // chunk of 11 bytes
                                            0,   0xFF, 0x51, 3,   0xFF, 0xFF, 0xFF,      // tempo 0xFFFFFF
                                            0,   0xFF, 0x2F, 0};
    const std::vector<uint8_t> notes = {'M',  'T',  'r',  'k',  0,    0, 0, 13,  // chunk of 13 bytes
                                        0x81, 0x00, 0x93, 0x48, 0x05,            // delta 128, note on
                                        0x05, 0x83, 0x48, 0x00,                  // delta 5, note off
                                        0,    0xFF, 0x2F, 0};
    std::vector<uint8_t> expected = header;
    expected.insert(expected.end(), conductor.begin(), conductor.end());
    expected.insert(expected.end(), notes.begin(), notes.end());
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(testing::parse_smf(bytes).file.has_value());
}

}  // namespace
}  // namespace kilnmoth
