/*
 * Pins the exact text that each value formatter gives for a raw byte, and the rounding of peak
 * levels to whole percentages. The formatter cases are rows of a table that one loop runs through,
 * so covering another byte or formatter takes only another row.
 */
#include "ui/decoded_readings.h"

#include <gtest/gtest.h>

#include <functional>

namespace kilnmoth {
namespace {

// Whole strings are compared, so the hex prefix, decimals and unit are all fixed. The EQ gain rows
// expect a scale with unequal halves around 0x80: 0x40 is half of the way down to -15 dB, so -7.5,
// while one step up is 12 / 127 = 0.094 dB, shown as +0.1.
TEST(DecodedReadings, ValueTextsAtTheirEnds) {
    struct Case {
        std::function<std::string(uint8_t)> format;
        uint8_t b;
        const char* text;
    } cases[] = {
        {format_eq_db, 0x80, "80 (0.0 dB)"},
        {format_eq_db, 0xFF, "FF (+12.0 dB)"},
        {format_eq_db, 0x00, "00 (-15.0 dB)"},
        {format_eq_db, 0x40, "40 (-7.5 dB)"},
        {format_eq_db, 0x81, "81 (+0.1 dB)"},
        {format_eq_mid_frequency, 0x00, "00 (220 Hz)"},
        {format_eq_mid_frequency, 0xFF, "FF (4840 Hz)"},
        {format_bit_depth, 0xF8, "F8 (24-BIT BYPASS)"},
        {format_bit_depth, 0xF7, "F7 (12.0-BIT CRUSH)"},
        {format_bit_depth, 0x7C, "7C (7.0-BIT CRUSH)"},
        {format_bit_depth, 0x00, "00 (2.0-BIT CRUSH)"},
        {format_decimation, 0x00, "00 (32x DECIMATE)"},
        {format_decimation, 0xF7, "F7 (1x DECIMATE)"},
        {format_decimation, 0xFF, "FF (1x 48kHz)"},
        {format_percent, 0xFF, "FF (100%)"},
        {format_percent, 0x80, "80 (50%)"},
        {format_compressor_ratio, 0x00, "00 (1.0:1)"},
        {format_compressor_ratio, 0xFF, "FF (12.0:1)"},
        {format_compressor_release, 0x00, "00 (20 ms)"},
        {format_compressor_release, 0xFF, "FF (500 ms)"},
        {format_chorus_rate, 0x00, "00 (0.10 Hz)"},
        {format_chorus_rate, 0xFF, "FF (4.30 Hz)"},
        {format_delay_feedback, 0xFF, "FF (88%)"},
        {format_delay_feedback, 0x58, "58 (30%)"},
        {format_delay_time, 0x00, "00 (1/16 SYNC)"},
        {format_delay_time, 0x60, "60 (1/4 SYNC)"},
        {format_delay_time, 0x9F, "9F (3/8 DOT-4TH)"},
        {format_delay_time, 0xFF, "FF (FREE TIME)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.format(c.b), c.text);
}

TEST(DecodedReadings, PeakPercentRoundsAndNeverGoesNegative) {
    EXPECT_EQ(peak_percent(0.0f), 0);
    // 50.5 goes up to 51; plain truncation would give 50.
    EXPECT_EQ(peak_percent(0.505f), 51);
    // Levels above full scale are not capped at 100.
    EXPECT_EQ(peak_percent(1.7f), 170);
    EXPECT_EQ(peak_percent(-0.2f), 0);
}

}  // namespace
}  // namespace kilnmoth
