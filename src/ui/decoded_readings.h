// What a stored byte means, printed beside it on the list screens: "{:02} ({reading})". Each
// reading comes as the number (for tests and meters) and as the finished value text of its row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kilnmoth {

// "{:02} ({})": the byte in two upper-case hex digits, then the reading in parentheses.
std::string byte_with_reading(uint8_t b, std::string_view reading);

int percent_of_byte(uint8_t b);  // b x 100 / 255, integer

// EQ gain, -15 dB (00) to +12 dB (FF), 0.0 dB at 80: "80 (0.0 dB)", "FF (+12.0 dB)", "40 (-7.5 dB)".
std::string format_eq_db(uint8_t b);

int eq_mid_frequency_hz(uint8_t b);               // round(220 x 22^(b/255)): 220..4840
std::optional<float> bit_depth_bits(uint8_t b);   // b/248 x 10 + 2; none (bypass) from F8
std::optional<int> decimation_factor(uint8_t b);  // round(31 (1 - b/248)^2 + 1): 32..1; none from F8
float compressor_ratio(uint8_t b);                // b/255 x 11 + 1
int compressor_release_ms(uint8_t b);             // round(b/255 x 480 + 20)
float chorus_rate_hz(uint8_t b);                  // b/255 x 4.2 + 0.1
int delay_feedback_percent(uint8_t b);            // b x 88 / 255, integer
std::string_view delay_time_label(uint8_t b);     // by b / 32: "1/16 SYNC" ... "FREE TIME"
int peak_percent(float peak);                     // round(peak x 100), never negative

// Finished value texts of the effect rows.
std::string format_eq_mid_frequency(uint8_t b);    // "00 (220 Hz)"
std::string format_percent(uint8_t b);             // "80 (50%)"
std::string format_bit_depth(uint8_t b);           // "7C (7.0-BIT CRUSH)", "F8 (24-BIT BYPASS)"
std::string format_decimation(uint8_t b);          // "00 (32x DECIMATE)", "F8 (1x 48kHz)"
std::string format_compressor_ratio(uint8_t b);    // "40 (3.8:1)"
std::string format_compressor_release(uint8_t b);  // "30 (110 ms)"
std::string format_chorus_rate(uint8_t b);         // "28 (0.76 Hz)"
std::string format_delay_feedback(uint8_t b);      // "58 (30%)"
std::string format_delay_time(uint8_t b);          // "60 (1/4 SYNC)"

}  // namespace kilnmoth
