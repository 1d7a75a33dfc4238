/*
 * Covers the default sample bank from the generated sounds to the loaded slots.
 * ensure_default_wav_bank is run on fresh, partly filled and unusable folders, and the tests
 * compare the files on disk with the slots it returns. A slot's position follows the order of
 * DEFAULT_BANK_FILES, so the index checks depend on that order. The last tests call the synthesis
 * functions directly and judge the sound itself: its start, its peak and its rhythm.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sampler/builtin_bank_sounds.h"
#include "sampler/default_wav_bank.h"
#include "sampler/wav_io.h"
#include "sampler_test_support.h"
#include "support/signal_measure.h"

namespace kilnmoth {
namespace {

using testing::TempDir;

TEST(DefaultWavBank, FreshFolderGetsTheFourFilesInTheFirstFourSlots) {
    TempDir dir;
    const auto folder = dir / "samples";
    const SampleBank bank = ensure_default_wav_bank(folder);

    const size_t lengths[] = {90000, 90000, 48000, 48000};
    for (size_t k = 0; k < DEFAULT_BANK_FILES.size(); ++k) {
        SCOPED_TRACE(DEFAULT_BANK_FILES[k]);
        const auto path = folder / DEFAULT_BANK_FILES[k];
        ASSERT_TRUE(std::filesystem::exists(path));
        // A 44-byte header plus two bytes for each mono sample: 90000 samples make 180044 bytes
        // and 48000 make 96044.
        EXPECT_EQ(std::filesystem::file_size(path), 44 + 2 * lengths[k]);
        EXPECT_EQ(bank[k].name, DEFAULT_BANK_FILES[k]);
        EXPECT_EQ(bank[k].source_path, path);
        EXPECT_EQ(bank[k].samples.size(), lengths[k]);
        EXPECT_EQ(bank[k].peaks, compute_waveform_peaks(bank[k].samples));
        // Equal peaks alone would also hold for a silent sound; this shows that the slot has
        // audible content.
        EXPECT_GT(*std::max_element(bank[k].peaks.begin(), bank[k].peaks.end()), 0.3f);
    }
    for (size_t k = 4; k < bank.size(); ++k) {
        EXPECT_EQ(bank[k].name, "EMPTY");
        EXPECT_FALSE(bank[k].used());
    }
}

TEST(DefaultWavBank, GeneratesIdenticalFilesEveryTime) {
    TempDir a, b;
    ensure_default_wav_bank(a.path());
    ensure_default_wav_bank(b.path());
    for (std::string_view name : DEFAULT_BANK_FILES) {
        EXPECT_EQ(testing::read_bytes(a.path() / name), testing::read_bytes(b.path() / name)) << name;
    }
    // Calling the synthesis twice in one process also shows that no state, such as a running noise
    // generator, carries over between calls.
    EXPECT_EQ(synthesize_drum_break(), synthesize_drum_break());
    EXPECT_EQ(synthesize_amen_chop(), synthesize_amen_chop());
}

TEST(DefaultWavBank, NeverTouchesAnExistingFileAndRegeneratesMissingOnes) {
    TempDir dir;
    const auto user_take = dir / "mic_take_01.wav";
    // Three samples cannot be mistaken for the 48000 of the generated sound, so the size check
    // below tells which one was loaded.
    const std::vector<float> user_samples = {0.5f, -0.5f, 0.25f};
    ASSERT_EQ(save_wav_48k(user_take, user_samples), std::nullopt);
    const std::vector<uint8_t> user_bytes = testing::read_bytes(user_take);
    const auto junk = dir / "chord_stab.wav";
    testing::write_bytes(junk, std::vector<uint8_t>{'n', 'o', 'p', 'e'});

    const SampleBank bank = ensure_default_wav_bank(dir.path());
    EXPECT_EQ(testing::read_bytes(user_take), user_bytes);
    EXPECT_EQ(bank[3].samples, std::get<std::vector<float>>(load_wav_resampled_48k(user_take)));
    EXPECT_EQ(bank[3].samples.size(), user_samples.size());
    EXPECT_EQ(bank[3].name, "mic_take_01.wav");
    // Even a file that cannot be read as WAV is left alone, since it may still be the user's.
    EXPECT_EQ(testing::read_bytes(junk), (std::vector<uint8_t>{'n', 'o', 'p', 'e'}));
    EXPECT_EQ(bank[2].name, "EMPTY");  // unreadable: the slot stays empty
    EXPECT_FALSE(bank[2].used());

    // Only the missing file has to be made again, and its samples must match those of the first
    // run.
    std::filesystem::remove(dir / "drum_break_128.wav");
    const SampleBank again = ensure_default_wav_bank(dir.path());
    EXPECT_EQ(again[0].samples, bank[0].samples);
}

TEST(DefaultWavBank, AnUnusableFolderLeavesEverySlotEmpty) {
    TempDir dir;
    testing::write_bytes(dir / "samples", std::vector<uint8_t>{1, 2, 3});  // a file where the folder goes
    const SampleBank bank = ensure_default_wav_bank(dir / "samples");
    // The call must return normally with an empty bank even though the folder cannot be created.
    for (const SampleSlotData& slot : bank) EXPECT_FALSE(slot.used());
}

TEST(BankSounds, StartFromSilenceAndStayWithinTheirClamps) {
    const std::vector<float> chord = synthesize_chord_stab();
    const std::vector<float> vocal = synthesize_vocal_phrase();
    // A first sample away from zero would be heard as a click when the sound starts.
    EXPECT_EQ(chord[0], 0.0f);
    EXPECT_EQ(vocal[0], 0.0f);
    EXPECT_LE(testing::peak(synthesize_amen_chop()), 0.95f);
    EXPECT_LE(testing::peak(chord), 1.0f);
    EXPECT_GT(testing::peak(vocal), 0.3f);
}

// Loudness per sixteenth of the break follows its pattern: kicks and snares carry far more
// energy than the hats between them.
TEST(BankSounds, DrumBreakFollowsItsSixteenthPattern) {
    const std::vector<float> drums = synthesize_drum_break();
    // Stops the test here on a wrong length, because the loop below indexes the samples without a
    // bounds check.
    ASSERT_EQ(drums.size(), static_cast<size_t>(BANK_BREAK_SAMPLES));
    std::vector<double> energy;
    for (int step = 0; step < 16; ++step) {
        double e = 0.0;
        // Sums the squared samples of one sixteenth: step 2 covers the indices from 2 *
        // BANK_STEP_SAMPLES up to, but not including, 3 * BANK_STEP_SAMPLES.
        for (int n = 0; n < BANK_STEP_SAMPLES; ++n) e += std::pow(drums[step * BANK_STEP_SAMPLES + n], 2);
        energy.push_back(e);
    }
    // Each loud step must hold more than three times the energy of each hat step, about 4.8 dB.
    // Steps 6, 14 and 15 are in neither list and are not judged.
    for (int hat : {1, 3, 5, 7, 8, 11}) {
        for (int loud : {0, 2, 4, 9, 10, 12, 13})
            EXPECT_GT(energy[loud], 3.0 * energy[hat]) << loud << " vs " << hat;
    }
}

}  // namespace
}  // namespace kilnmoth
