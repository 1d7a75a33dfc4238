// The export's audio files in every format: what libsndfile reads back has the format's container,
// sample type, rate and length, and the signal written (within the format's resolution and, at
// 44.1 kHz, the converter's accuracy). The default format keeps today's bytes exactly.
#include "sampler/stereo_export_stream.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t FRAMES = 48000 / 2 + 333;  // not a whole number of blocks or converter chunks
constexpr std::size_t BLOCK_FRAMES = 4096;

// Left: 1 kHz at 0.5; right: 440 Hz at 0.25. Evaluated at any rate, so the 44.1 kHz file can be
// compared against the same tones.
float tone(int channel, double seconds) {
    const double hz = channel == 0 ? 1000.0 : 440.0;
    const double level = channel == 0 ? 0.5 : 0.25;
    return static_cast<float>(level * std::sin(2.0 * std::numbers::pi * hz * seconds));
}

std::vector<float> stereo_tones(std::size_t frames) {
    std::vector<float> s(frames * 2);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
            s[f * 2 + static_cast<std::size_t>(c)] = tone(c, static_cast<double>(f) / 48000.0);
    return s;
}

void write_in_blocks(const fs::path& path, const ExportSettings& format, const std::vector<float>& samples) {
    auto made = StereoExportStream::create(path, format);
    ASSERT_TRUE(std::holds_alternative<StereoExportStream>(made)) << std::get<std::string>(made);
    StereoExportStream& stream = std::get<StereoExportStream>(made);
    for (std::size_t at = 0; at < samples.size(); at += BLOCK_FRAMES * 2) {
        const std::size_t n = std::min(BLOCK_FRAMES * 2, samples.size() - at);
        ASSERT_EQ(stream.write(std::span(samples).subspan(at, n)), std::nullopt);
    }
    ASSERT_EQ(stream.finish(), std::nullopt);
}

struct ReadBack {
    SF_INFO info{};
    std::vector<float> samples;
};

ReadBack read_back(const fs::path& path) {
    ReadBack r;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &r.info);
    if (f == nullptr) {
        ADD_FAILURE() << "cannot open " << path << ": " << sf_strerror(nullptr);
        return r;
    }
    r.samples.resize(static_cast<std::size_t>(r.info.frames * r.info.channels));
    sf_read_float(f, r.samples.data(), static_cast<sf_count_t>(r.samples.size()));
    sf_close(f);
    return r;
}

std::vector<char> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StereoExportStream, EveryFormatReadsBackWithItsLengthRateAndSignal) {
    struct Case {
        ExportSettings format;
        int sndfile_format;
        int rate;
        float tolerance;  // largest difference from the tones, in full scale
    };
    // Truncation costs up to one step, dither up to one step either side of the rounding's half
    // step, and libsndfile reads integers back over 2^(b-1) where they were written over 2^(b-1) - 1
    // (half a step more at the tones' 0.5). The converter's error (medium sinc) stays far below 16-bit
    // resolution away from the file's two ends.
    const Case cases[] = {
        {{0, 0}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1.51f / 32767.0f},
        {{1, 0}, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2.1f / 8388607.0f},
        {{2, 0}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 0.0f},
        {{3, 0}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2.1f / 32767.0f},
        {{4, 0}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2.1f / 8388607.0f},
        {{0, 1}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2.1f / 32767.0f},
        {{1, 1}, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2e-5f},
        {{2, 1}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2e-5f},
        {{3, 1}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2.1f / 32767.0f},
        {{4, 1}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 2e-5f},
    };
    const testing::TempDir dir;
    const std::vector<float> input = stereo_tones(FRAMES);
    for (const Case& c : cases) {
        const std::string what =
            export_encoding_info(c.format).label.data() + std::string(" @ ") + std::to_string(c.rate);
        const fs::path path = dir.path() / ("out" + std::string(export_encoding_info(c.format).extension));
        write_in_blocks(path, c.format, input);
        const ReadBack r = read_back(path);
        EXPECT_EQ(r.info.format, c.sndfile_format) << what;
        EXPECT_EQ(r.info.samplerate, c.rate) << what;
        ASSERT_EQ(r.info.channels, 2) << what;
        const auto expected_frames =
            static_cast<sf_count_t>((FRAMES * static_cast<std::size_t>(c.rate) + 47999) / 48000);
        ASSERT_EQ(r.info.frames, expected_frames) << what;

        // The converter's filter rings where the tones start and stop abruptly: judge the rest.
        const std::size_t edge = c.rate == 48000 ? 0 : 256;
        float worst = 0.0f;
        for (std::size_t f = edge; f + edge < static_cast<std::size_t>(r.info.frames); ++f)
            for (int ch = 0; ch < 2; ++ch)
                worst = std::max(worst, std::fabs(r.samples[f * 2 + static_cast<std::size_t>(ch)] -
                                                  tone(ch, static_cast<double>(f) / c.rate)));
        EXPECT_LE(worst, c.tolerance) << what;
    }
}

TEST(StereoExportStream, DefaultFormatWritesTodaysBytesExactly) {
    const testing::TempDir dir;
    std::vector<float> input = stereo_tones(FRAMES);
    input[10] = 1.0f;  // the rule's edges: full scale, beyond it, and just below
    input[11] = -1.0f;
    input[12] = 1.5f;
    input[13] = 0.99999f;
    write_in_blocks(dir.path() / "stream.wav", ExportSettings{}, input);
    ASSERT_EQ(write_stereo_wav_48k(dir.path() / "whole.wav", input), std::nullopt);
    EXPECT_EQ(file_bytes(dir.path() / "stream.wav"), file_bytes(dir.path() / "whole.wav"));
}

TEST(StereoExportStream, DitherTurnsAQuietToneIntoNoiseInsteadOfSteps) {
    // A tone of a third of a 16-bit step: rounded without dither it vanishes; dithered it survives
    // on average, as noise around it.
    const testing::TempDir dir;
    const float step = 1.0f / 32767.0f;
    std::vector<float> input(FRAMES * 2);
    for (std::size_t f = 0; f < FRAMES; ++f)
        input[f * 2] = input[f * 2 + 1] = 0.33f * step * (f % 200 < 100 ? 1.0f : -1.0f);
    write_in_blocks(dir.path() / "quiet.flac", ExportSettings{3, 0}, input);
    const ReadBack r = read_back(dir.path() / "quiet.flac");
    double high = 0.0, low = 0.0;
    for (std::size_t f = 0; f < static_cast<std::size_t>(r.info.frames); ++f)
        (f % 200 < 100 ? high : low) += r.samples[f * 2];
    const double half = static_cast<double>(r.info.frames) / 2.0;
    EXPECT_NEAR(high / half / step, 0.33, 0.05);
    EXPECT_NEAR(low / half / step, -0.33, 0.05);
}

TEST(StereoExportStream, AnUnwritableFileSaysWhichFormatFailed) {
    const testing::TempDir dir;
    auto made = StereoExportStream::create(dir.path() / "missing" / "out.flac", ExportSettings{4, 1});
    ASSERT_TRUE(std::holds_alternative<std::string>(made));
    EXPECT_TRUE(std::get<std::string>(made).starts_with("FLAC CREATE ERR: ")) << std::get<std::string>(made);
}

}  // namespace
}  // namespace kilnmoth
