// Any audio file as a sample: a table of files written here with libsndfile (every container and
// sample type it writes on this machine, 8 kHz to 192 kHz, one to six channels) each loads at 48 kHz
// with the expected length, its test tone at the same pitch (within 1 cent) and level (within
// 0.1 dB); what libsndfile cannot read is refused with its reason.
#include "sampler/audio_file_import.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "sampler/preallocated_sample_pool.h"
#include "sampler/wav_io.h"
#include "support/signal_measure.h"
#include "support/temp_dir.h"

namespace kilnmoth {
namespace {

namespace fs = std::filesystem;

// Well below half of the lowest tested rate (8000 / 2 = 4000 Hz), so the tone can be represented
// at each rate in the table.
constexpr double TONE_HZ = 1000.0;
constexpr double TONE_LEVEL = 0.5;
// Long enough for 250 whole cycles of the tone, yet only 2000 frames at 8 kHz and 48000 at 192
// kHz, which keeps the large table quick.
constexpr double SECONDS = 0.25;

// One row of the format table. Each subtype is combined with major by a bitwise or to make the
// libsndfile format, and lossy selects both the length tolerance and the level reference.
struct Container {
    const char* extension;
    int major;
    std::vector<int> subtypes;
    bool lossy;
};

// Writes the tone on every channel; false when this libsndfile cannot write the combination.
bool write_tone(const fs::path& path, int format, int rate, int channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    if (sf_format_check(&info) == 0) return false;
    // Opening can still fail after the format check passed, and that too counts as a combination
    // to skip.
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return false;
    const auto frames = static_cast<std::size_t>(SECONDS * rate);
    std::vector<float> s(frames * static_cast<std::size_t>(channels));
    // Samples are interleaved: with 6 channels, frame 2 of channel 1 lands at index 2 * 6 + 1 =
    // 13. The same value goes to each channel, so averaging them gives back the original tone.
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = static_cast<float>(
                TONE_LEVEL * std::sin(2.0 * std::numbers::pi * TONE_HZ * static_cast<double>(i) / rate));
    const bool ok =
        sf_writef_float(f, s.data(), static_cast<sf_count_t>(frames)) == static_cast<sf_count_t>(frames);
    // The close comes first in the condition so that it runs even after a short write. It also
    // finishes the file, so its own failure counts as well.
    return sf_close(f) == 0 && ok;
}

// A lossy codec changes the level a little (and a 5.1 layout low-passes its LFE channel): its
// reference is the file as libsndfile decodes it, channels averaged, at the file's own rate.
double decoded_mono_rms_db(const fs::path& path);

// Level relative to an RMS of 1.0. The test tone has an RMS of 0.5 / sqrt(2) = 0.354, which is
// about -9.03 dB.
double rms_db(std::span<const float> s) {
    return 20.0 * std::log10(testing::rms(s));
}

double decoded_mono_rms_db(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // 0 dB is about 9 dB above the tone, so a file that cannot be reopened fails the caller's 0.1
    // dB check instead of passing unnoticed.
    if (f == nullptr) return 0.0;
    std::vector<float> all(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t frames = sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    // Sized by the frames actually read, which may be fewer than the header announced; otherwise
    // trailing zeros would lower the measured level.
    std::vector<float> mono(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0.0f;
        for (int c = 0; c < info.channels; ++c)
            sum += all[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
        // Dividing by the channel count keeps the level: six channels at 0.5 sum to 3.0 and
        // average to 0.5.
        mono[i] = sum / static_cast<float>(info.channels);
    }
    // The same middle three quarters that the test measures on the imported samples, so both
    // levels leave out the codec's edges.
    return rms_db(std::span(mono).subspan(mono.size() / 8, mono.size() * 3 / 4));
}

TEST(AudioFileImport, EveryWritableFormatLoadsWithItsLengthPitchAndLevel) {
    const std::vector<Container> containers = {
        {".wav",
         SF_FORMAT_WAV,
         {SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT},
         false},
        {".flac", SF_FORMAT_FLAC, {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24}, false},
        {".aiff",
         SF_FORMAT_AIFF,
         {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT},
         false},
        {".w64", SF_FORMAT_W64, {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_FLOAT}, false},
        {".rf64", SF_FORMAT_RF64, {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_FLOAT}, false},
        {".caf", SF_FORMAT_CAF, {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_FLOAT}, false},
        {".ogg", SF_FORMAT_OGG, {SF_FORMAT_VORBIS}, true},
        {".opus", SF_FORMAT_OGG, {SF_FORMAT_OPUS}, true},
        {".mp3", SF_FORMAT_MPEG, {SF_FORMAT_MPEG_LAYER_III}, true},
    };
    // 48000 needs no rate change; the others cover conversion upwards, by a factor of 6 from 8000,
    // and downwards, by a factor of 4 from 192000.
    const int rates[] = {8000, 44100, 48000, 96000, 192000};
    const int channel_counts[] = {1, 2, 6};
    const testing::TempDir dir;
    int loaded = 0;
    for (const Container& c : containers) {
        for (int subtype : c.subtypes) {
            for (int rate : rates) {
                for (int channels : channel_counts) {
                    const std::string what = std::string(c.extension) + " subtype " +
                                             std::to_string(subtype) + " " + std::to_string(rate) + " Hz " +
                                             std::to_string(channels) + " ch";
                    // The name depends only on the extension, so each combination overwrites the
                    // previous file of its container.
                    const fs::path path = dir.path() / ("tone" + std::string(c.extension));
                    // What this libsndfile cannot write is skipped, not failed; the count after
                    // the loops keeps the test from passing with nearly everything skipped.
                    if (!write_tone(path, c.major | subtype, rate, channels)) continue;
                    auto result = import_audio_file(path);
                    // The message after << is evaluated only when the assertion fails, which is
                    // when the variant holds the string; on success std::get would throw.
                    ASSERT_TRUE(std::holds_alternative<ImportedAudio>(result))
                        << what << ": " << std::get<std::string>(result);
                    const ImportedAudio& audio = std::get<ImportedAudio>(result);
                    ++loaded;
                    EXPECT_EQ(audio.channels, channels) << what;
                    EXPECT_EQ(audio.sample_rate, rate) << what;
                    // Mono and stereo must import without a note, while the six-channel file must
                    // carry one.
                    EXPECT_EQ(audio.note.empty(), channels <= 2) << what;
                    const std::size_t expected = static_cast<std::size_t>(SECONDS * 48000.0);
                    // Lossy codecs may pad or trim a few frames at the ends; an odd-sized 8-bit AIFF
                    // reads back its pad byte as one more source frame.
                    const double slack = c.lossy ? 2048.0 : std::ceil(48000.0 / rate);
                    // The expected length is 0.25 * 48000 = 12000 frames. The lossless slack is
                    // one source frame counted in output frames and rounded up: 6 for 8 kHz, 2 for
                    // 44.1 kHz and 1 for 192 kHz.
                    EXPECT_NEAR(static_cast<double>(audio.samples.size()), static_cast<double>(expected),
                                slack)
                        << what;

                    // Judge the middle, away from the tone's abrupt start and end.
                    const std::size_t n = audio.samples.size();
                    // For 12000 frames this takes 9000, starting at frame 1500, so an eighth is
                    // dropped at each end.
                    const std::span<const float> middle = std::span(audio.samples).subspan(n / 8, n * 3 / 4);
                    const double hz = testing::zero_crossing_hz(middle, 48000.0);
                    // There are 1200 cents to an octave, so a tolerance of 1 cent around 1000 Hz
                    // is only about 0.58 Hz.
                    EXPECT_NEAR(1200.0 * std::log2(hz / TONE_HZ), 0.0, 1.0) << what << ": " << hz << " Hz";
                    // The lossless reference is computed, not measured: 20 * log10(0.5 / sqrt(2)),
                    // about -9.03 dB.
                    const double reference = c.lossy ? decoded_mono_rms_db(path)
                                                     : 20.0 * std::log10(TONE_LEVEL / std::numbers::sqrt2);
                    const double level = rms_db(middle) - reference;
                    EXPECT_NEAR(level, 0.0, 0.1) << what;
                }
            }
        }
    }
    // The lossless rows hold 22 subtypes, and 22 * 5 rates * 3 channel counts gives 330 possible
    // files.
    EXPECT_GT(loaded, 100);  // the lossless containers alone give more than that
}

// Each of the other two files differs from the first in what matters here: b.wav has another rate
// and c.flac another container. Only a.wav may claim to be the same as its file, and its samples
// must equal the WAV loader's exactly.
TEST(AudioFileImport, A48kHzWavIsReadByTheProjectsOwnReaderAndOthersAreConverted) {
    const testing::TempDir dir;
    ASSERT_TRUE(write_tone(dir.path() / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2));
    ASSERT_TRUE(write_tone(dir.path() / "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1));
    ASSERT_TRUE(write_tone(dir.path() / "c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1));
    const auto a = std::get<ImportedAudio>(import_audio_file(dir.path() / "a.wav"));
    EXPECT_TRUE(a.same_as_file);
    EXPECT_EQ(a.samples, std::get<std::vector<float>>(load_wav_resampled_48k(dir.path() / "a.wav")));
    EXPECT_FALSE(std::get<ImportedAudio>(import_audio_file(dir.path() / "b.wav")).same_as_file);
    EXPECT_FALSE(std::get<ImportedAudio>(import_audio_file(dir.path() / "c.flac")).same_as_file);
}

TEST(AudioFileImport, LongFilesAreCutAtFourSecondsAfterConversion) {
    const testing::TempDir dir;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open((dir.path() / "long.flac").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // Ten seconds at 44.1 kHz, or 480000 frames once converted to 48 kHz. The constant value makes
    // the last kept sample predictable: a cut that reached into the converter's fading tail would
    // fall below 0.25.
    std::vector<float> ten_seconds(441000, 0.25f);
    sf_writef_float(f, ten_seconds.data(), static_cast<sf_count_t>(ten_seconds.size()));
    sf_close(f);
    const auto audio = std::get<ImportedAudio>(import_audio_file(dir.path() / "long.flac"));
    ASSERT_EQ(audio.samples.size(), static_cast<std::size_t>(MAX_SAMPLE_FRAMES));
    EXPECT_NEAR(audio.samples.back(), 0.25f, 1e-3f);  // still the material, not the converter's flush
}

TEST(AudioFileImport, WhatCannotBeReadIsRefusedWithItsTypeAndReason) {
    const testing::TempDir dir;
    std::ofstream(dir.path() / "fake.opus", std::ios::binary) << "OggS but nothing after";
    std::ofstream(dir.path() / "empty.mp3", std::ios::binary) << "";
    fs::create_directories(dir.path() / "folder.wav");
    // Four different failures: a bare signature, a file of zero bytes, a folder with an audio
    // extension and a path that does not exist. Each must come back as text in the result, not as
    // an exception.
    for (const char* name : {"fake.opus", "empty.mp3", "folder.wav", "missing.flac"}) {
        auto result = import_audio_file(dir.path() / name);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << name;
        EXPECT_TRUE(std::get<std::string>(result).starts_with("UNSUPPORTED FORMAT ("))
            << std::get<std::string>(result);
    }
    // The type in the message is the upper-case extension, followed by the reason.
    EXPECT_NE(std::get<std::string>(import_audio_file(dir.path() / "fake.opus")).find("OPUS: "),
              std::string::npos);
}

// The type is not always the extension in upper case: oga is reported as OGG, while aifc keeps its
// own name. A bare "wav" has no dot and so no extension.
TEST(AudioFileImport, TypesComeFromTheExtensionWithoutCase) {
    EXPECT_EQ(audio_file_type("a.FLAC"), "FLAC");
    EXPECT_EQ(audio_file_type("b.oga"), "OGG");
    EXPECT_EQ(audio_file_type("c.AifC"), "AIFC");
    EXPECT_EQ(audio_file_type("d.txt"), std::nullopt);
    EXPECT_EQ(audio_file_type("wav"), std::nullopt);
}

}  // namespace
}  // namespace kilnmoth
