/*
 * Checks how samples are reduced to a fixed array of peaks, each the largest magnitude in its
 * bucket of frames, and how a sample slot gets its peaks from its samples. The bucket size is the
 * frame count divided by 128 and rounded down, but at least one frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sampler/sample_slot_data.h"
#include "sampler/waveform_peaks.h"

namespace kilnmoth {
namespace {

TEST(WaveformPeaks, EmptySampleHasNoPeaks) {
    const WaveformPeaks p = compute_waveform_peaks({});
    for (float v : p) EXPECT_EQ(v, 0.0f);
}

TEST(WaveformPeaks, ShortSampleGivesOneFramePerPeak) {
    const std::vector<float> s = {0.5f, -0.75f, 0.1f};
    const WaveformPeaks p = compute_waveform_peaks(s);
    EXPECT_EQ(p[0], 0.5f);
    EXPECT_EQ(p[1], 0.75f);
    EXPECT_EQ(p[2], 0.1f);
    for (int k = 3; k < NUM_WAVEFORM_PEAKS; ++k) EXPECT_EQ(p[k], 0.0f) << k;
}

TEST(WaveformPeaks, ThreeHundredFramesUseBucketsOfTwoAndDropTheRemainder) {
    std::vector<float> s(300, 0.0f);
    // Integer division gives both frames of a pair the magnitude k/256, the odd one negative, so
    // bucket k must report k/256 whatever the sign.
    for (size_t i = 0; i < 256; ++i) s[i] = static_cast<float>(i % 2 == 1 ? -1 : 1) * (i / 2) / 256.0f;
    for (size_t i = 256; i < 300; ++i) s[i] = 1.0f;  // beyond 128 x 2: shows nowhere
    const WaveformPeaks p = compute_waveform_peaks(s);
    for (int k = 0; k < NUM_WAVEFORM_PEAKS; ++k) EXPECT_EQ(p[k], k / 256.0f) << k;
}

TEST(WaveformPeaks, IgnoresNaNAndClampsToOne) {
    // 256 frames make buckets of two: NaN with 0.3, then -4 with 0, and bucket 2 with NaN alone,
    // which counts as silence.
    std::vector<float> s(256, 0.0f);
    s[0] = NAN;
    s[1] = 0.3f;
    s[2] = -4.0f;
    s[4] = NAN;
    s[5] = NAN;
    const WaveformPeaks p = compute_waveform_peaks(s);
    EXPECT_EQ(p[0], 0.3f);
    EXPECT_EQ(p[1], 1.0f);
    EXPECT_EQ(p[2], 0.0f);
}

TEST(SampleSlotData, DefaultIsAnEmptySlotAndFromSamplesComputesPeaks) {
    const SampleSlotData empty;
    EXPECT_EQ(empty.name, "EMPTY");
    EXPECT_TRUE(empty.source_path.empty());
    EXPECT_FALSE(empty.used());
    for (float v : empty.peaks) EXPECT_EQ(v, 0.0f);

    const SampleSlotData slot = SampleSlotData::from_samples("kick.wav", "samples/kick.wav", {0.2f, -0.9f});
    EXPECT_EQ(slot.name, "kick.wav");
    EXPECT_EQ(slot.source_path, "samples/kick.wav");
    EXPECT_TRUE(slot.used());
    EXPECT_EQ(slot.peaks, compute_waveform_peaks(slot.samples));
    // Two samples fill one peak each, so -0.9 shows as 0.9.
    EXPECT_EQ(slot.peaks[1], 0.9f);
}

}  // namespace
}  // namespace kilnmoth
