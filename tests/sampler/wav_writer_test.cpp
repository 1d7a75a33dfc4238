/*
 * Pins how float samples become 16-bit PCM and how the two WAV writers lay them out on disk. The
 * conversion is checked value by value first; the file tests then read raw bytes, or reload
 * through load_wav_resampled_48k, and rely on those converted values. Both writers return an empty
 * optional on success and a message with a fixed prefix on failure. Each file test works in its
 * own TempDir, so counting the folder's entries shows whether a write left something extra behind.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <variant>

#include "sampler/wav_io.h"
#include "sampler_test_support.h"

namespace kilnmoth {
namespace {

using testing::TempDir;

// Samples are limited to -1..1, scaled by 32767 and cut toward zero, not rounded: 0.5 gives
// 16383.5 and is stored as 16383, while -0.5 gives -16383. The scale is the same on both sides of
// zero, so full negative is -32767, not -32768.
TEST(WavWriter, ConvertsBySaturatingScaleAndTruncation) {
    struct Case {
        float in;
        int16_t out;
    };
    // Infinities saturate like other values out of range, and NaN becomes 0, since it has no
    // nearest end to go to.
    const std::vector<Case> cases = {
        Case{1.0f, 32767}, Case{-1.0f, -32767}, Case{0.99999f, 32766},  Case{0.0f, 0},
        Case{0.5f, 16383}, Case{-0.5f, -16383}, Case{1.0f / 32767, 1},  Case{-0.9999f / 32767, 0},
        Case{7.0f, 32767}, Case{-7.0f, -32767}, Case{INFINITY, 32767},  Case{-INFINITY, -32767},
        Case{NAN, 0},      Case{-0.0f, 0},      Case{-0.99999f, -32766}};
    for (const Case& c : cases) EXPECT_EQ(wav_sample_to_i16(c.in), c.out) << c.in;

    // The run conversion the files use, vector lanes and the tail after them alike.
    std::vector<float> run;
    for (const Case& c : cases) run.push_back(c.in);
    // Trying every prefix from 0 to all 15 values moves the boundary between the vector lanes and
    // the tail, so the special values are met on both paths. Length 0 must be accepted as well.
    for (std::size_t length = 0; length <= run.size(); ++length) {
        std::vector<int16_t> out(length);
        wav_samples_to_i16(std::span(run).first(length), out.data());
        for (std::size_t i = 0; i < length; ++i)
            EXPECT_EQ(out[i], cases[i].out) << length << " " << cases[i].in;
    }
}

TEST(WavWriter, MonoFileHasTheCanonicalHeaderAndTheConvertedSamples) {
    TempDir dir;
    const auto path = dir / "nested/deeper/take.wav";  // missing folders are created
    const std::vector<float> samples = {1.0f, -1.0f, 0.99999f, 0.25f};
    ASSERT_EQ(save_wav_48k(path, samples), std::nullopt);

    const std::vector<uint8_t> b = testing::read_bytes(path);
    // A 44-byte header and four 2-byte samples make 52 bytes.
    ASSERT_EQ(b.size(), 44u + 2 * samples.size());
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, 8 bytes, so a 52-byte file says
    // 44.
    EXPECT_EQ(testing::le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(testing::le32(b, 16), 16u);     // fmt chunk size
    EXPECT_EQ(testing::le16(b, 20), 1);       // integer PCM
    EXPECT_EQ(testing::le16(b, 22), 1);       // channels
    EXPECT_EQ(testing::le32(b, 24), 48000u);  // rate
    EXPECT_EQ(testing::le32(b, 28), 96000u);  // bytes per second
    EXPECT_EQ(testing::le16(b, 32), 2);       // block align
    EXPECT_EQ(testing::le16(b, 34), 16);      // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(testing::le32(b, 40), 2 * samples.size());
    // 0.25 x 32767 is 8191.75, which is cut to 8191.
    const int16_t expected[] = {32767, -32767, 32766, 8191};
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(static_cast<int16_t>(testing::le16(b, 44 + 2 * i)), expected[i]) << i;
    }
}

TEST(WavWriter, StereoFileInterleavesLeftFirst) {
    TempDir dir;
    const auto path = dir / "mix.wav";
    // Four floats are two frames, stored as left, right, left, right; 8 data bytes after the
    // header give 52.
    ASSERT_EQ(write_stereo_wav_48k(path, std::vector<float>{0.5f, -0.5f, 1.0f, 0.0f}), std::nullopt);
    const std::vector<uint8_t> b = testing::read_bytes(path);
    ASSERT_EQ(b.size(), 52u);
    EXPECT_EQ(testing::le16(b, 22), 2);
    // 48000 frames of 4 bytes each, twice the mono rate.
    EXPECT_EQ(testing::le32(b, 28), 192000u);
    EXPECT_EQ(testing::le16(b, 32), 4);
    EXPECT_EQ(static_cast<int16_t>(testing::le16(b, 44)), 16383);
    EXPECT_EQ(static_cast<int16_t>(testing::le16(b, 46)), -16383);
    EXPECT_EQ(static_cast<int16_t>(testing::le16(b, 48)), 32767);
    EXPECT_EQ(static_cast<int16_t>(testing::le16(b, 50)), 0);
}

TEST(WavWriter, RoundTripHoldsSixteenBitPrecision) {
    TempDir dir;
    const auto path = dir / "round.wav";
    const std::vector<float> tone = testing::sine(440.0, 48000.0, 20000, 0.9f);
    ASSERT_EQ(save_wav_48k(path, tone), std::nullopt);
    WavLoadResult r = load_wav_resampled_48k(path);
    ASSERT_TRUE(std::holds_alternative<std::vector<float>>(r));
    const std::vector<float>& back = std::get<std::vector<float>>(r);
    ASSERT_EQ(back.size(), tone.size());
    for (size_t i = 0; i < tone.size(); ++i) {
        // Exact equality holds because loading divides by the same 32767 that writing multiplied
        // by, and a 48 kHz file comes back with its sample count unchanged.
        ASSERT_EQ(back[i], static_cast<float>(wav_sample_to_i16(tone[i])) / 32767.0f) << i;
        // Cutting toward zero loses less than one step, hence a tolerance of a whole step instead
        // of half.
        ASSERT_NEAR(back[i], tone[i], 1.0f / 32767) << i;
    }
}

TEST(WavWriter, ReportsFolderAndCreateFailures) {
    TempDir dir;
    // A plain file stands where a folder is needed, so creating the folder below it must fail.
    testing::write_bytes(dir / "plain_file", std::vector<uint8_t>{1});

    const WavWriteError dir_error = save_wav_48k(dir / "plain_file/sub/take.wav", std::vector<float>{0.1f});
    ASSERT_TRUE(dir_error.has_value());
    EXPECT_EQ(dir_error->rfind("DIR ERR: ", 0), 0u) << *dir_error;

    // The stereo writer leaves folder creation to its caller.
    const WavWriteError create_error =
        write_stereo_wav_48k(dir / "no_such_folder/mix.wav", std::vector<float>{0, 0});
    ASSERT_TRUE(create_error.has_value());
    EXPECT_EQ(create_error->rfind("WAV CREATE ERR: ", 0), 0u) << *create_error;
    EXPECT_FALSE(std::filesystem::exists(dir / "no_such_folder"));

    // Here the target is itself a folder: its parent exists, so the failure comes from creating
    // the file.
    const WavWriteError folder_as_file = save_wav_48k(dir.path(), std::vector<float>{0.1f});
    ASSERT_TRUE(folder_as_file.has_value());
    EXPECT_EQ(folder_as_file->rfind("WAV CREATE ERR: ", 0), 0u) << *folder_as_file;
}

// A disk that fills up mid-file: a file size limit makes the data writes fail after the header.
// Runs in a child process so the limit stays there; exits 0 when the error is reported and the
// file that was there before is still whole, with no partial file left beside it.
[[noreturn]] void write_past_a_file_size_limit(const std::filesystem::path& path) {
    const bool old_written = !save_wav_48k(path, std::vector<float>(100, 0.25f));
    // Passing the limit raises SIGXFSZ, which by default kills the process. It has to be ignored
    // before the oversized write, so that the write returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // 48000 samples need 96044 bytes, far past the 4096 allowed, while the earlier file of 244
    // bytes fitted.
    const WavWriteError e = save_wav_48k(path, std::vector<float>(48000, 0.5f));
    const bool reported = e && e->rfind("WAV WRITE ERR: ", 0) == 0;
    const bool old_kept = std::filesystem::file_size(path) == 44u + 200u;
    const auto files = std::distance(std::filesystem::directory_iterator(path.parent_path()),
                                     std::filesystem::directory_iterator());
    std::_Exit(old_written && reported && old_kept && files == 1 ? 0 : 1);
}

TEST(WavWriter, AFailedWriteLeavesThePreviousFileWhole) {
    TempDir dir;
    const auto path = dir / "full.wav";
    EXPECT_EXIT(write_past_a_file_size_limit(path), ::testing::ExitedWithCode(0), "");
}

TEST(WavWriter, ReplacesAnExistingFileWhole) {
    TempDir dir;
    const auto path = dir / "take.wav";
    ASSERT_FALSE(save_wav_48k(path, std::vector<float>(1000, 0.25f)));
    // The second take is much shorter, 64 bytes against 2044, so it cannot cover the first by
    // overwriting from the start.
    ASSERT_FALSE(save_wav_48k(path, std::vector<float>(10, -0.5f)));
    const auto loaded = load_wav_resampled_48k(path);
    ASSERT_TRUE(std::holds_alternative<std::vector<float>>(loaded));
    EXPECT_EQ(std::get<std::vector<float>>(loaded).size(), 10u);
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1);
}

}  // namespace
}  // namespace kilnmoth
