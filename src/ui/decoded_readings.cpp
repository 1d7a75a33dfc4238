/*
 * Converts parameter bytes into the figures shown to the user, written as the hex byte followed by
 * its meaning in brackets. Numeric helpers do the scaling and the format functions add units and
 * wrap the result through byte_with_reading. The helpers with a bypass range return an empty
 * optional there, which the formatters turn into a fixed text.
 */
#include "ui/decoded_readings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/printf_text.h"

namespace kilnmoth {

namespace {

// At and above this byte the bit crusher and the decimator are bypassed.
constexpr int CRUSH_BYPASS_FROM = 248;

// Indexed by byte / 32, so it needs exactly eight entries; the last two are equal because
// everything from C0 up reads the same.
constexpr std::array<std::string_view, 8> DELAY_TIME_LABELS = {
    "1/16 SYNC", "1/8 SYNC", "3/16 DOT-8TH", "1/4 SYNC", "3/8 DOT-4TH", "1/2 SYNC", "FREE TIME", "FREE TIME"};

}  // namespace

// The reading is appended as plain text and not passed through the format string, so a percent
// sign in it survives: 80 becomes "80 (50%)".
std::string byte_with_reading(uint8_t b, std::string_view reading) {
    return printf_text("%02X (", static_cast<unsigned>(b)) + std::string(reading) + ")";
}

// Integer division rounds down, so 254 gives 99 and only 255 reaches 100.
int percent_of_byte(uint8_t b) {
    return b * 100 / 255;
}

std::string format_eq_db(uint8_t b) {
    if (b == 0x80) return byte_with_reading(b, "0.0 dB");
    if (b > 0x80) return byte_with_reading(b, printf_text("+%.1f dB", (b - 0x80) / 127.0 * 12.0));
    return byte_with_reading(b, printf_text("-%.1f dB", (0x80 - b) / 128.0 * 15.0));
}

// Exponential, so equal byte steps are equal musical intervals: 0 gives 220 Hz, 128 gives 1038 Hz
// and 255 gives 4840 Hz.
int eq_mid_frequency_hz(uint8_t b) {
    return static_cast<int>(std::lround(220.0 * std::pow(22.0, b / 255.0)));
}

std::optional<float> bit_depth_bits(uint8_t b) {
    if (b >= CRUSH_BYPASS_FROM) return std::nullopt;
    return static_cast<float>(b) / CRUSH_BYPASS_FROM * 10.0f + 2.0f;
}

// Squaring makes the factor drop quickly at first: 0 gives 32, 124 gives 9 (8.75 rounded). From
// 217 up to the bypass it already rounds to 1, yet still counts as decimating.
std::optional<int> decimation_factor(uint8_t b) {
    if (b >= CRUSH_BYPASS_FROM) return std::nullopt;
    const double keep = 1.0 - static_cast<double>(b) / CRUSH_BYPASS_FROM;
    return static_cast<int>(std::lround(31.0 * keep * keep + 1.0));
}

float compressor_ratio(uint8_t b) {
    return static_cast<float>(b) / 255.0f * 11.0f + 1.0f;
}

int compressor_release_ms(uint8_t b) {
    return static_cast<int>(std::lround(b / 255.0 * 480.0 + 20.0));
}

float chorus_rate_hz(uint8_t b) {
    return static_cast<float>(b) / 255.0f * 4.2f + 0.1f;
}

// Full scale is 88 percent, rounded down on the way: 128 gives 44.
int delay_feedback_percent(uint8_t b) {
    return b * 88 / 255;
}

std::string_view delay_time_label(uint8_t b) {
    return DELAY_TIME_LABELS[b / 32];
}

// Negative peaks read 0, but there is no upper limit: a peak of 1.25 reads 125.
int peak_percent(float peak) {
    return static_cast<int>(std::lround(std::max(peak, 0.0f) * 100.0f));
}

std::string format_eq_mid_frequency(uint8_t b) {
    return byte_with_reading(b, printf_text("%d Hz", eq_mid_frequency_hz(b)));
}

std::string format_percent(uint8_t b) {
    return byte_with_reading(b, printf_text("%d%%", percent_of_byte(b)));
}

std::string format_bit_depth(uint8_t b) {
    const std::optional<float> bits = bit_depth_bits(b);
    return byte_with_reading(
        b, bits ? printf_text("%.1f-BIT CRUSH", static_cast<double>(*bits)) : "24-BIT BYPASS");
}

std::string format_decimation(uint8_t b) {
    const std::optional<int> factor = decimation_factor(b);
    return byte_with_reading(b, factor ? printf_text("%dx DECIMATE", *factor) : "1x 48kHz");
}

std::string format_compressor_ratio(uint8_t b) {
    return byte_with_reading(b, printf_text("%.1f:1", static_cast<double>(compressor_ratio(b))));
}

std::string format_compressor_release(uint8_t b) {
    return byte_with_reading(b, printf_text("%d ms", compressor_release_ms(b)));
}

std::string format_chorus_rate(uint8_t b) {
    return byte_with_reading(b, printf_text("%.2f Hz", static_cast<double>(chorus_rate_hz(b))));
}

std::string format_delay_feedback(uint8_t b) {
    return byte_with_reading(b, printf_text("%d%%", delay_feedback_percent(b)));
}

std::string format_delay_time(uint8_t b) {
    return byte_with_reading(b, delay_time_label(b));
}

}  // namespace kilnmoth
