/*
 * Writes small audio files into a temporary folder, loads them with load_wav_resampled_48k() and
 * compares the mono 48 kHz samples, or the error text, with values worked out by hand. Valid files
 * come from libsndfile through the fixture helpers; damaged ones start as a valid 50-byte file
 * whose header fields are overwritten at fixed offsets. load_ok() and load_error() unpack the two
 * possible results, so a test states which outcome it expects by the helper it calls. Together the
 * tests cover sample scaling, mixing to mono, rate conversion, the length limit and refused input.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "sampler/preallocated_sample_pool.h"
#include "sampler/wav_io.h"
#include "sampler_test_support.h"
#include "support/signal_measure.h"

namespace kilnmoth {
namespace {

using testing::TempDir;

// On an error the failure is recorded and an empty vector is returned, so callers check the size
// before they index into the result.
std::vector<float> load_ok(const std::filesystem::path& path) {
    WavLoadResult r = load_wav_resampled_48k(path);
    if (auto* e = std::get_if<std::string>(&r)) ADD_FAILURE() << *e;
    auto* s = std::get_if<std::vector<float>>(&r);
    return s ? *s : std::vector<float>{};
}

// A load that unexpectedly succeeds gives a text such as "<loaded 3 frames>". It matches none of
// the expected errors and shows in the failure message what happened.
std::string load_error(const std::filesystem::path& path) {
    WavLoadResult r = load_wav_resampled_48k(path);
    auto* e = std::get_if<std::string>(&r);
    return e ? *e : std::string("<loaded " + std::to_string(std::get<0>(r).size()) + " frames>");
}

// Integer PCM of each depth comes back as value / (2^(b-1) - 1), clamped; 8-bit is unsigned on
// disk and centred by the reader.
TEST(WavReader, ReadsEveryIntegerDepthWithTheExactDivisor) {
    struct Case {
        const char* name;
        int format;
        int bits;
        std::vector<int32_t> values;
        std::vector<float> expected;
    };
    // The lowest value of each depth lies just outside the range, for example -32768 / 32767 =
    // -1.00003, and is clamped to -1. At 8 bits the value -1 is stored as byte 127, because 128 is
    // the midpoint on disk. The last s32 value is written as a subtraction because 2147483648 does
    // not fit in an int.
    const std::vector<Case> cases = {
        {"u8", SF_FORMAT_PCM_U8, 8, {0, 1, -1, 127, -128}, {0.0f, 1.0f / 127, -1.0f / 127, 1.0f, -1.0f}},
        {"s16",
         SF_FORMAT_PCM_16,
         16,
         {0, 1, 16384, 32767, -32767, -32768},
         {0.0f, 1.0f / 32767, 16384.0f / 32767, 1.0f, -1.0f, -1.0f}},
        {"s24",
         SF_FORMAT_PCM_24,
         24,
         {1, -4194304, 8388607, -8388608},
         {1.0f / 8388607, -4194304.0f / 8388607, 1.0f, -1.0f}},
        {"s32",
         SF_FORMAT_PCM_32,
         32,
         {1000, 2147483647, -2147483647 - 1},
         {1000.0f / 2147483647.0f, 1.0f, -1.0f}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / (std::string(c.name) + ".wav");
        // At 48 kHz and one channel neither rate conversion nor mixing alters the values, so the
        // scaling is tested alone.
        ASSERT_TRUE(testing::write_int_fixture(path, SF_FORMAT_WAV | c.format, 1, 48000, c.values, c.bits));
        const std::vector<float> got = load_ok(path);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << "sample " << i;
    }
}

TEST(WavReader, FloatSamplesPassThroughAndMixDownClampsToUnity) {
    TempDir dir;
    const auto path = dir / "f32.wav";
    // Samples that were not interpolated are limited to 1, so 1.5 becomes 1 and -3 becomes -1. The
    // wider limit of 1.2 applies to overshoot from rate conversion.
    ASSERT_TRUE(testing::write_float_fixture(path, 1, 48000, {0.25f, -0.125f, 1.5f, -3.0f, NAN}));
    // The NaN becomes silence rather than reaching the voices' filters.
    EXPECT_EQ(load_ok(path), (std::vector<float>{0.25f, -0.125f, 1.0f, -1.0f, 0.0f}));
}

TEST(WavReader, MixesEveryChannelCountToTheFrameAverage) {
    TempDir dir;
    const auto stereo = dir / "stereo.wav";
    // Frames are averaged, not summed: (0.5 + 0) / 2 = 0.25, (1 + 1) / 2 = 1 and (-0.8 + 0.4) / 2
    // = -0.2.
    ASSERT_TRUE(testing::write_float_fixture(stereo, 2, 48000, {0.5f, 0.0f, 1.0f, 1.0f, -0.8f, 0.4f}));
    const std::vector<float> s = load_ok(stereo);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_FLOAT_EQ(s[0], 0.25f);
    EXPECT_FLOAT_EQ(s[1], 1.0f);
    EXPECT_FLOAT_EQ(s[2], -0.2f);

    const auto six = dir / "six.wav";  // written as WAVE_FORMAT_EXTENSIBLE by libsndfile
    // Two frames with 600 in the first of six channels average to 600 / 6 = 100. The file is also
    // converted from 22050 Hz, but the first output frame falls exactly on the first input frame,
    // so it can be checked without interpolation.
    ASSERT_TRUE(testing::write_int_fixture(six, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 22050,
                                           {600, 0, 0, 0, 0, 0, 600, 0, 0, 0, 0, 0}, 16));
    const std::vector<float> m = load_ok(six);
    ASSERT_FALSE(m.empty());
    EXPECT_FLOAT_EQ(m[0], 100.0f / 32767);
}

TEST(WavReader, Stereo44100BecomesFortyEightThousandFramesAtThePitchItWasRecorded) {
    TempDir dir;
    const auto path = dir / "tone44.wav";
    const std::vector<float> tone = testing::sine(1000.0, 44100.0, 44100);
    std::vector<int32_t> interleaved;
    // Both channels carry the same signal, so averaging them leaves the peak at 0.5.
    for (float x : tone) {
        interleaved.push_back(static_cast<int32_t>(x * 32767));
        interleaved.push_back(static_cast<int32_t>(x * 32767));
    }
    ASSERT_TRUE(
        testing::write_int_fixture(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, interleaved, 16));
    const std::vector<float> got = load_ok(path);
    EXPECT_EQ(got.size(), 48000u);  // ceil(44100 / 0.91875)
    EXPECT_NEAR(testing::zero_crossing_hz(got, 48000.0), 1000.0, 1.0);
    EXPECT_NEAR(testing::peak(got), 0.5f, 0.01f);
}

TEST(WavReader, Rate96000TakesEverySecondFrame) {
    TempDir dir;
    const auto path = dir / "tone96.wav";
    std::vector<int32_t> values(96000);
    // Neighbouring values differ by 37 except where the sequence wraps, so taking the wrong frame
    // or blending two frames changes the result. The range of -30000 to 30000 fits in 16 bits.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>((i * 37) % 60001) - 30000;
    ASSERT_TRUE(testing::write_int_fixture(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 96000, values, 16));
    const std::vector<float> got = load_ok(path);
    ASSERT_EQ(got.size(), 48000u);
    // The step is exactly two input frames, so every output position lands on a real sample and
    // equality can be exact. For frame 1 the expected value is (2 * 37 - 30000) / 32767 = -29926 /
    // 32767.
    for (size_t l = 0; l < got.size(); ++l) {
        ASSERT_EQ(got[l], static_cast<float>(values[2 * l]) / 32767.0f) << "frame " << l;
    }
}

TEST(WavReader, CutsTenSecondsAt48kToFourSecondsUnchanged) {
    TempDir dir;
    const auto path = dir / "long.wav";
    std::vector<int32_t> values(480000);
    // The values run from -32767 to 32767 and leave out -32768, which would be clamped and need a
    // special case in the comparison.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i % 65535) - 32767;
    ASSERT_TRUE(testing::write_int_fixture(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, values, 16));
    const std::vector<float> got = load_ok(path);
    ASSERT_EQ(got.size(), static_cast<size_t>(MAX_SAMPLE_FRAMES));
    // Comparing from index 0 shows that the beginning is kept and the excess comes off the end.
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], static_cast<float>(values[i]) / 32767.0f) << "frame " << i;
    }
}

TEST(WavReader, LongFilesAtOtherRatesAreCutToo) {
    TempDir dir;
    const auto path = dir / "long22.wav";
    // Six seconds are 132300 frames in the file but would be 288000 at 48 kHz, so the limit has to
    // hold for the converted length.
    ASSERT_TRUE(testing::write_float_fixture(path, 1, 22050, testing::sine(441.0, 22050.0, 22050 * 6)));
    const std::vector<float> got = load_ok(path);
    ASSERT_EQ(got.size(), static_cast<size_t>(MAX_SAMPLE_FRAMES));
    // An unchanged pitch shows that the sound was cut off and not squeezed to fit.
    EXPECT_NEAR(testing::zero_crossing_hz(got, 48000.0), 441.0, 0.5);
}

// A full-scale square of period four frames makes Catmull-Rom overshoot to 1.25; the reader keeps
// up to 1.2 of it instead of clipping at 1.0.
TEST(WavReader, KeepsInterpolatedOvershootUpTo1_2) {
    TempDir dir;
    const auto path = dir / "square.wav";
    std::vector<float> square(4410);
    // The pattern is 1, 1, -1, -1. Halfway between two equal samples Catmull-Rom gives (-p0 + 9 p1
    // + 9 p2 - p3) / 16, which for -1, 1, 1, -1 is 20 / 16 = 1.25. Some output frames land on such
    // midpoints for both signs, so both limits are reached.
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 2) % 2 == 0 ? 1.0f : -1.0f;
    ASSERT_TRUE(testing::write_float_fixture(path, 1, 44100, square));
    const std::vector<float> got = load_ok(path);
    ASSERT_EQ(got.size(), 4800u);
    EXPECT_EQ(*std::max_element(got.begin(), got.end()), 1.2f);
    EXPECT_EQ(*std::min_element(got.begin(), got.end()), -1.2f);
}

TEST(WavReader, EmptyDataIsAnEmptySampleNotAnError) {
    TempDir dir;
    const auto path = dir / "empty.wav";
    ASSERT_TRUE(testing::write_int_fixture(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, {}, 16));
    WavLoadResult r = load_wav_resampled_48k(path);
    // The result is examined directly because load_ok() returns an empty vector on failure too,
    // which would hide the difference this test is about.
    ASSERT_TRUE(std::holds_alternative<std::vector<float>>(r));
    EXPECT_TRUE(std::get<std::vector<float>>(r).empty());
}

// A 16-bit mono 48 kHz file of three samples, as bytes, for header surgery.
std::vector<uint8_t> small_wav_bytes(const TempDir& dir) {
    const auto path = dir / "small.wav";
    EXPECT_TRUE(
        testing::write_int_fixture(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, {100, 200, 300}, 16));
    std::vector<uint8_t> bytes = testing::read_bytes(path);
    // 44 header bytes and three samples of two bytes. The offsets patched in the tests below rely
    // on this plain layout: 4 for the RIFF size, 20 for the format tag, 22 for the channels, 24
    // for the rate, 28 for the bytes per second and 40 for the data size.
    EXPECT_EQ(bytes.size(), 50u);
    return bytes;
}

TEST(WavReader, BadFilesGiveAnOpenErrorWithTheReason) {
    TempDir dir;
    const std::vector<uint8_t> good = small_wav_bytes(dir);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"text", {'h', 'e', 'l', 'l', 'o', '\n'}});
    cases.push_back({"empty file", {}});
    // Twenty bytes end just before the format tag, so the file looks like a WAV but describes no
    // format.
    cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
    auto zero_channels = good;
    testing::put_le16(zero_channels, 22, 0);
    cases.push_back({"zero channels", zero_channels});
    auto zero_rate = good;
    testing::put_le32(zero_rate, 24, 0);
    cases.push_back({"0 Hz", zero_rate});
    auto bad_format = good;
    testing::put_le16(bad_format, 20, 0x5555);
    cases.push_back({"unknown format tag", bad_format});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses this path; write_bytes() replaces the previous content.
        const auto path = dir / "bad.wav";
        testing::write_bytes(path, c.bytes);
        const std::string error = load_error(path);
        EXPECT_EQ(error.rfind("WAV OPEN ERR: ", 0), 0u) << error;
        // The prefix is 14 characters long, so a longer text means that a reason follows it.
        EXPECT_GT(error.size(), 14u) << "the reason is missing";
    }
    EXPECT_NE(load_error(dir / "missing.wav").find("No such file"), std::string::npos);
    EXPECT_EQ(load_error(dir.path()).rfind("WAV OPEN ERR: ", 0), 0u);  // a folder
    // Opening a FIFO would wait for a writer; a device never ends. Both are refused unopened.
    const auto fifo = dir / "fifo.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(load_error(fifo), "WAV OPEN ERR: not a regular file");
    // The link itself sits in the folder like an ordinary file, so the check has to look at what
    // it points to.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.wav");
    EXPECT_EQ(load_error(dir / "zero.wav"), "WAV OPEN ERR: not a regular file");
}

TEST(WavReader, RejectsOtherContainersAndSampleFormats) {
    TempDir dir;
    const auto aiff = dir / "tone.aiff";
    // 16-bit PCM is accepted in a WAV file, so only the container can be the cause of the refusal
    // here.
    ASSERT_TRUE(testing::write_float_fixture(aiff, 1, 48000, {0.5f}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    EXPECT_EQ(load_error(aiff), "WAV OPEN ERR: not a RIFF WAVE file");

    // libsndfile can write all three of these, so the refusal comes from the reader's own choice
    // of sample formats.
    for (int subtype : {SF_FORMAT_DOUBLE, SF_FORMAT_ULAW, SF_FORMAT_IMA_ADPCM}) {
        const auto path = dir / ("sub" + std::to_string(subtype) + ".wav");
        ASSERT_TRUE(testing::write_float_fixture(path, 1, 48000, std::vector<float>(1000, 0.5f),
                                                 SF_FORMAT_WAV | subtype));
        EXPECT_EQ(load_error(path).rfind("WAV OPEN ERR: unsupported sample format", 0), 0u) << subtype;
    }
}

TEST(WavReader, TruncatedDataAndLyingLengthsGiveTheFramesPresent) {
    TempDir dir;
    std::vector<uint8_t> bytes = small_wav_bytes(dir);
    const auto path = dir / "cut.wav";

    // 49 bytes remain, so the data holds two complete samples and one stray byte, while the header
    // still claims six bytes. The partial sample is dropped without an error.
    bytes.pop_back();  // half of the last sample is gone
    testing::write_bytes(path, bytes);
    EXPECT_EQ(load_ok(path), (std::vector<float>{100.0f / 32767, 200.0f / 32767}));

    bytes = small_wav_bytes(dir);
    // The length has to follow from the bytes present; a buffer sized by the header's claim would
    // be enormous for a 50-byte file.
    testing::put_le32(bytes, 40, 0xFFFFFFF0u);  // data chunk claims 4 GB
    testing::put_le32(bytes, 4, 0xFFFFFFF8u);
    testing::write_bytes(path, bytes);
    EXPECT_EQ(load_ok(path), (std::vector<float>{100.0f / 32767, 200.0f / 32767, 300.0f / 32767}));
}

TEST(WavReader, ExtremeRatesStayBounded) {
    TempDir dir;
    std::vector<uint8_t> bytes = small_wav_bytes(dir);
    const auto path = dir / "rate.wav";

    // Three frames at 1 Hz last three seconds, which makes 3 * 48000 = 144000 output frames. The
    // bytes per second are patched as well, at two bytes per frame, so the header stays
    // consistent.
    testing::put_le32(bytes, 24, 1);  // 1 Hz: each frame stretches over a second
    testing::put_le32(bytes, 28, 2);
    testing::write_bytes(path, bytes);
    EXPECT_EQ(load_ok(path).size(), 144000u);

    // One output frame now spans about 41667 input frames, far more than the three present, so at
    // most one can result. The matching 4000000000 bytes per second still fits in 32 unsigned
    // bits.
    testing::put_le32(bytes, 24, 2000000000u);  // 2 GHz: three frames become one
    testing::put_le32(bytes, 28, 4000000000u);
    testing::write_bytes(path, bytes);
    EXPECT_LE(load_ok(path).size(), 1u);
}

}  // namespace
}  // namespace kilnmoth
