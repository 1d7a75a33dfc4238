// What each device format and channel count receives for one stereo frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/device_output.h"

namespace kilnmoth {
namespace {

// One stereo frame goes in, and the list of expected values must be as long as the channel count.
// Doubles hold float, int16 and uint16 results exactly, so one table can serve the three formats.
struct ConversionCase {
    SampleFormat format;
    int channels;
    float left, right;
    std::vector<double> expected;  // one value per channel of the frame
};

// Runs fill_device_buffer over a single frame and returns what each channel received. Storage
// exists for all three formats, but only the pointer of the format under test is set, and the
// result is read back from that same storage.
std::vector<double> convert_one(SampleFormat format, int channels, float l, float r) {
    // The fill values -9 and 999 appear in no expected list, so a channel that was left unwritten
    // fails the comparison.
    std::vector<float> f(static_cast<size_t>(channels), -9.0f);
    std::vector<int16_t> i(static_cast<size_t>(channels), 999);
    std::vector<uint16_t> u(static_cast<size_t>(channels), 999);
    AudioBuffer buffer;
    buffer.frames = 1;
    buffer.channels = channels;
    if (format == SampleFormat::F32) buffer.f32 = f.data();
    if (format == SampleFormat::I16) buffer.i16 = i.data();
    if (format == SampleFormat::U16) buffer.u16 = u.data();
    fill_device_buffer(buffer, [&] { return StereoFrame{l, r}; });
    std::vector<double> out;
    for (int c = 0; c < channels; ++c) {
        const size_t k = static_cast<size_t>(c);
        // The mixed conditional yields a float, so the integers pass through float on their way to
        // double. Nothing is lost, because 65535 is far below 2^24, up to which a float holds
        // every whole number.
        out.push_back(format == SampleFormat::F32 ? f[k] : format == SampleFormat::I16 ? i[k] : u[k]);
    }
    return out;
}

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, FrameLandsInEveryChannel) {
    const ConversionCase c = GetParam();
    const std::vector<double> got = convert_one(c.format, c.channels, c.left, c.right);
    // A wrong list length must stop the test here, since the loop indexes both vectors with the
    // same k.
    ASSERT_EQ(got.size(), c.expected.size());
    // For the integer formats the tolerance amounts to equality. A NaN in the output also fails,
    // because its difference from any expected value is not within the tolerance.
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-6) << "channel " << k;
}

// Worked example for U16 with four channels: 0.5 gives 0.75 * 65535 = 49151.25, cut to 49151, and
// -0.5 gives 16383.75, cut to 16383. The spare channels get 32768, one more than the 32767 that a
// converted 0.0 gives.
INSTANTIATE_TEST_SUITE_P(
    Formats, ConversionTest,
    ::testing::Values(
        // 32-bit float: mono hears (L + R)/2; extra channels are silent.
        ConversionCase{SampleFormat::F32, 1, 0.5f, -0.25f, {0.125}},
        ConversionCase{SampleFormat::F32, 2, 0.5f, -0.25f, {0.5, -0.25}},
        ConversionCase{SampleFormat::F32, 6, 0.5f, -0.25f, {0.5, -0.25, 0, 0, 0, 0}},
        // signed 16-bit: x * 32767 truncated toward zero, clamped.
        ConversionCase{SampleFormat::I16, 2, 0.5f, -0.5f, {16383, -16383}},
        ConversionCase{SampleFormat::I16, 2, 2.0f, -2.0f, {32767, -32768}},
        ConversionCase{SampleFormat::I16, 3, 0.1f, 0.0f, {3276, 0, 0}},
        // mono: saturating sum of the two converted sides, halved toward zero.
        ConversionCase{SampleFormat::I16, 1, 1.0f, 1.0f, {16383}},  // 32767 + 32767 saturates
        ConversionCase{SampleFormat::I16, 1, -1.0f, -1.0f, {-16384}},
        ConversionCase{
            SampleFormat::I16, 1, 0.00005f, 0.00005f, {1}},  // each side truncates to 1: (1 + 1) / 2
        // unsigned 16-bit: (x/2 + 1/2) * 65535 truncated; mono hears the left side only.
        ConversionCase{SampleFormat::U16, 2, 0.0f, 1.0f, {32767, 65535}},
        ConversionCase{SampleFormat::U16, 2, -3.0f, 3.0f, {0, 65535}},
        ConversionCase{SampleFormat::U16, 1, -1.0f, 1.0f, {0}},
        ConversionCase{SampleFormat::U16, 4, 0.5f, -0.5f, {49151, 16383, 32768, 32768}},
        // NaN never reaches a device.
        ConversionCase{SampleFormat::F32, 2, NAN, 0.25f, {0.0, 0.25}}));

// The callback changes its result on each call, so a frame rendered twice, skipped or swapped
// would show. Multiples of 0.125 are exact in binary, which allows a plain equality check on
// floats.
TEST(DeviceOutput, EveryFrameOfTheBufferComesFromItsOwnRender) {
    std::vector<float> device(8, -1.0f);
    AudioBuffer buffer;
    buffer.f32 = device.data();
    buffer.frames = 4;
    buffer.channels = 2;
    float next = 0.0f;
    fill_device_buffer(buffer, [&] {
        next += 0.125f;
        return StereoFrame{next, -next};
    });
    EXPECT_EQ(device, (std::vector<float>{0.125f, -0.125f, 0.25f, -0.25f, 0.375f, -0.375f, 0.5f, -0.5f}));
}

// In U16 a silent frame is not one repeated value: with three channels it is 32767, 32767, 32768.
// The fast path has to reproduce that pattern.
TEST(DeviceOutput, SilenceAtOnceEqualsSilentFramesConvertedOneByOne) {
    for (const SampleFormat format : {SampleFormat::F32, SampleFormat::I16, SampleFormat::U16}) {
        for (const int channels : {1, 2, 3}) {
            // Sized for the widest case, three channels by five frames. Each reference copy starts
            // with the same fill, so places that neither call writes compare equal.
            std::vector<float> f(3 * 5, -9.0f), f_ref = f;
            std::vector<int16_t> i(3 * 5, 999), i_ref = i;
            std::vector<uint16_t> u(3 * 5, 999), u_ref = u;
            AudioBuffer at_once, one_by_one;
            at_once.frames = one_by_one.frames = 4;  // the fifth frame is outside the buffer
            at_once.channels = one_by_one.channels = channels;
            // The comma keeps both assignments under the one if.
            if (format == SampleFormat::F32) at_once.f32 = f.data(), one_by_one.f32 = f_ref.data();
            if (format == SampleFormat::I16) at_once.i16 = i.data(), one_by_one.i16 = i_ref.data();
            if (format == SampleFormat::U16) at_once.u16 = u.data(), one_by_one.u16 = u_ref.data();
            fill_device_silence(at_once);
            fill_device_buffer(one_by_one, [] { return StereoFrame{}; });
            // All three vectors are compared whole on each pass, so a stray write to another
            // format or beyond the fourth frame by just one of the two calls is caught.
            EXPECT_EQ(f, f_ref) << channels << " channels";
            EXPECT_EQ(i, i_ref) << channels << " channels";
            EXPECT_EQ(u, u_ref) << channels << " channels";
        }
    }
}

}  // namespace
}  // namespace kilnmoth
