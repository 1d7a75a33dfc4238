// Finding where a song has played through once: straight songs, columns of uneven length, a column
// that starts below an empty row, HOP, the frame limit, cancelling and the empty song. Measured in frames at
// 300 BPM with one tick per step (400 frames a step).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "audio/song_walk.h"

namespace kilnmoth {
namespace {

constexpr uint64_t FRAMES_PER_STEP = 400;
constexpr uint8_t HOP = 7;

uint64_t frames_for_steps(uint64_t steps) {
    return steps * FRAMES_PER_STEP;
}

class SongWalkTest : public ::testing::Test {
  protected:
    std::unique_ptr<EngineProject> project = std::make_unique<EngineProject>();
    cmd::SetTempo tempo{1, 1, 300.0f};

    // Chain `chain` plays phrase `phrase` on its first `rows` rows.
    void chain_of(uint8_t chain, int rows, uint8_t phrase = 0) {
        for (int r = 0; r < rows; ++r) project->chains[chain][static_cast<size_t>(r)] = ChainRow{phrase, 0};
    }
    void column(int track, std::vector<int> rows, uint8_t chain) {
        for (int r : rows) project->song[static_cast<size_t>(r)][static_cast<size_t>(track)] = chain;
    }
    SongEnd walk(uint64_t max_frames = 1'000'000) {
        steps_seen = 0;
        return walk_song_once(*project, tempo, max_frames, cancel, [this](const Sequencer&) {
            if (++steps_seen == cancel_at_step) cancel = true;
        });
    }
    uint64_t steps_seen = 0;
    uint64_t cancel_at_step = 0;  // the walk's cancel flag is set as this step is seen (0: never)
    std::atomic<bool> cancel{false};
};

TEST_F(SongWalkTest, StraightSongEndsAfterItsLastChainRow) {
    chain_of(0, 2);  // two chain rows of 16 steps
    column(0, {0, 1, 2}, 0);
    const SongEnd end = walk();
    EXPECT_FALSE(end.limited);
    EXPECT_EQ(end.frames, frames_for_steps(3 * 2 * 16));
    EXPECT_EQ(end.ticks, 3u * 2 * 16);
    EXPECT_EQ(steps_seen, 3u * 2 * 16);  // every step of the pass, not the one that starts the next
}

TEST_F(SongWalkTest, UnevenColumnsEndWithTheLongestColumn) {
    chain_of(0, 1);
    column(0, {0}, 0);              // 16 steps, then it loops while the others play on
    column(1, {0, 1, 2, 3}, 0);     // 64 steps
    column(2, {5, 6, 7, 8, 9}, 0);  // starts below empty rows: step 0 on row 0, then 5 from step 1
    const SongEnd end = walk();
    EXPECT_FALSE(end.limited);
    EXPECT_EQ(end.frames, frames_for_steps(1 + 15 + 4 * 16));

    column(2, {5}, 0);  // now track 1 is the longest
    for (int r : {6, 7, 8, 9}) project->song[static_cast<size_t>(r)][2].reset();
    EXPECT_EQ(walk().frames, frames_for_steps(64));
}

TEST_F(SongWalkTest, GrooveSetsTheLengthOfEachStep) {
    tempo = cmd::SetTempo{3, 1, 300.0f};  // even steps 3 ticks, odd steps 1
    chain_of(0, 1);
    column(0, {0}, 0);
    EXPECT_EQ(walk().frames, 8 * (3 + 1) * FRAMES_PER_STEP);
}

TEST_F(SongWalkTest, HopShortensEachChainRow) {
    chain_of(0, 2);
    project->phrases[0][3].fx[0] = FxSlot{HOP, 0x00};  // after step 3 go to step 0 of the next row
    column(0, {0, 1}, 0);
    EXPECT_EQ(walk().frames, frames_for_steps(2 * 2 * 4));
}

TEST_F(SongWalkTest, TheFrameLimitEndsASongThatIsLonger) {
    tempo = cmd::SetTempo{255, 255, 30.0f};  // 4000 frames a tick, 255 ticks a step
    chain_of(0, 16);
    column(0, {0, 1, 2, 3}, 0);
    const SongEnd end = walk(2'000'000);
    EXPECT_TRUE(end.limited);
    EXPECT_EQ(end.frames, 2'000'000u);
}

TEST_F(SongWalkTest, ACancelStopsTheWalkWithinAFewThousandFrames) {
    tempo = cmd::SetTempo{1, 1, 300.0f};
    chain_of(0, 16);
    column(0, {0, 1, 2, 3}, 0);  // 1024 steps: 409 600 frames
    cancel_at_step = 10;
    const SongEnd end = walk();
    EXPECT_TRUE(end.cancelled);
    EXPECT_FALSE(end.limited);
    EXPECT_GE(end.frames, frames_for_steps(9));
    EXPECT_LE(end.frames, frames_for_steps(10) + SONG_WALK_CANCEL_CHECK_FRAMES);

    cancel_at_step = 0;  // a flag already set stops the walk before it starts
    EXPECT_TRUE(walk().cancelled);
    EXPECT_EQ(steps_seen, 0u);
}

TEST_F(SongWalkTest, AnEmptySongHasNothingToPlay) {
    chain_of(0, 1);  // a chain that no song cell names
    const SongEnd end = walk();
    EXPECT_FALSE(end.limited);
    EXPECT_EQ(end.frames, 0u);
    EXPECT_EQ(steps_seen, 0u);
}

}  // namespace
}  // namespace kilnmoth
