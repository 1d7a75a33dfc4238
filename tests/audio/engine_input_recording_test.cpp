// Recording on time: a note played from MIDI input while the song runs is reported with the step
// nearest to when it was played, by the engine's own song position at the note's time stamp.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "audio/recorded_input_note.h"
#include "engine_harness.h"

namespace kilnmoth {
namespace {

constexpr uint32_t BUFFER = 256;
// 120 BPM at 24 ticks a quarter note is 1000 frames a tick; six ticks a step.
constexpr double FRAMES_PER_STEP = 6000.0;
using test::at_ns;
using test::ns_of_frame;

TEST(NearestStep, HalfAStepDecides) {
    const TimedStep playing{3, 15, 1000};
    const TimedStep next{4, 0, 7000};
    struct Case {
        double note_frame;
        TimedStep expected;
    };
    for (const Case& c : {Case{1000.0, playing}, Case{3999.0, playing}, Case{4000.0, next},
                          Case{6999.0, next}, Case{900.0, playing}}) {
        EXPECT_EQ(nearest_step(playing, next, c.note_frame), c.expected) << c.note_frame;
    }
}

// Track 0 plays chain 0: phrase 5, then phrase 9, then the song loops. The live input plays track 0.
struct RecordingSong {
    test::EngineHarness h;
    uint64_t buffers = 0;
    double start_frame = 0.0;

    RecordingSong() {
        h.send(cmd::SetTempo{6, 6, 120.0f});
        h.send(cmd::SetChainRow{0, 0, 5, 0});
        h.send(cmd::SetChainRow{0, 1, 9, 0});
        h.send(cmd::SetSongCell{0, 0, 0});
        h.send(cmd::SetLiveInput{0, 1, 0});
        h.feed.flush();
        for (int i = 0; i < 20; ++i) render_buffer();  // the callbacks' clock settles
        h.send(cmd::Transport{0, true});
        h.feed.flush();
        start_frame = static_cast<double>(buffers * BUFFER);  // Play is taken at the next buffer's start
    }
    void render_buffer() {
        h.engine->begin_buffer(at_ns(ns_of_frame(static_cast<double>(buffers * BUFFER))), BUFFER);
        for (uint32_t i = 0; i < BUFFER; ++i) h.engine->render_stereo_frame_with_stems();
        ++buffers;
    }
    // Plays a note at `steps` steps after the song started and renders until the engine has taken it.
    std::vector<RecordedInputNote> play_at(double steps, uint8_t note) {
        const double frame = start_frame + steps * FRAMES_PER_STEP;
        while (static_cast<double>(buffers * BUFFER) <= frame) render_buffer();
        EXPECT_TRUE(
            h.midi_in->ring.push(StampedMidiInput{MidiPacket::three(0x90, note, 0x55), ns_of_frame(frame)}));
        render_buffer();
        render_buffer();
        std::vector<RecordedInputNote> out;
        RecordedInputNote r;
        while (h.queues.ui.played_in.pop(r)) out.push_back(r);
        return out;
    }
};

TEST(EngineInputRecording, EachNoteGoesOnTheStepNearestToWhenItWasPlayed) {
    RecordingSong song;
    struct Case {
        double steps;  // when the note was played, in steps since the song started
        OptByte phrase;
        uint8_t step;
    };
    const std::vector<Case> cases = {
        {0.10, 5, 0},  {1.45, 5, 1},   {1.55, 5, 2},    // less than half a step late: the playing step
        {3.97, 5, 4},                                   // just before step 4 began, taken after it had
        {6.02, 5, 6},  {14.70, 5, 15}, {15.30, 5, 15},  // the phrase's last step
        {15.80, 9, 0},                                  // late on it: the chain's next phrase
        {16.20, 9, 0}, {31.60, 5, 0},                   // the chain's end: back to the song's first row
    };
    uint8_t note = 30;
    for (const Case& c : cases) {
        const std::vector<RecordedInputNote> got = song.play_at(c.steps, note);
        ASSERT_EQ(got.size(), 1u) << c.steps;
        EXPECT_EQ(got[0], (RecordedInputNote{note, 0x55, c.phrase, c.step})) << "played at step " << c.steps;
        ++note;
    }
}

TEST(EngineInputRecording, NothingIsReportedWhileStopped) {
    RecordingSong song;
    song.h.send(cmd::Transport{0, false});
    song.h.feed.flush();
    EXPECT_TRUE(song.play_at(2.0, 40).empty());
}

}  // namespace
}  // namespace kilnmoth
