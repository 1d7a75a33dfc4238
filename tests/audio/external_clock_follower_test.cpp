// Following an external MIDI clock: tempo and song position after sequences of pulses and transport
// messages, as the engine feeds them (each at the frame it was placed at).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/external_clock_follower.h"

namespace kilnmoth {
namespace {

// Plays scripted MIDI clock sequences into an ExternalClockFollower and compares its tempo, song
// position in ticks and running flag at chosen points. cases() builds the scripts, and the main
// test feeds each in order to a new follower, so a Check sees the effect of everything listed
// before it. Pulses carry absolute frames, and add_pulses hands on the next one so that runs can
// be joined. A last test covers the tempo limit and the tempo's text.
constexpr double RATE = 48000.0;

// MIDI clock has 24 pulses per quarter note, so 120 BPM gives 48000 * 60 / (120 * 24) = 1000
// frames between pulses.
double pulse_interval(double bpm) {
    return RATE * 60.0 / (bpm * 24.0);
}

// The scripts fill this by position, so reordering the fields would change their meaning.
struct Event {
    enum Kind { Pulse, Start, Continue, Stop, Position, Check } kind;
    double frame = 0.0;       // Pulse
    uint16_t sixteenths = 0;  // Position
    // Check: the state after everything before it
    float bpm = 0.0f;
    float bpm_tolerance = 0.05f;
    uint64_t position = 0;
    bool running = false;
};

// `count` pulses at `bpm` from `first`; each pulse moved by jitter(i) frames. Returns the next frame.
double add_pulses(std::vector<Event>& e, double first, int count, double bpm,
                  double (*jitter)(int) = nullptr) {
    const double step = pulse_interval(bpm);
    for (int i = 0; i < count; ++i) {
        e.push_back({Event::Pulse, first + step * i + (jitter ? jitter(i) : 0.0)});
    }
    // Jitter is left out: 48 pulses at 120 BPM from 1000 return 49000, one interval after the last
    // at 48000, so the next run's first interval still has this tempo.
    return first + step * count;
}
Event check(float bpm, uint64_t position, bool running, float tolerance = 0.05f) {
    return {Event::Check, 0.0, 0, bpm, tolerance, position, running};
}

// Up to one millisecond (48 frames) early or late, in no simple pattern.
double jitter_1ms(int i) {
    return 48.0 * std::sin(i * 2.399);
}

struct Case {
    std::string name;
    std::vector<Event> events;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    {
        Case c{"steady 120", {}};
        c.events.push_back({Event::Start});
        c.events.push_back(check(0.0f, 0, false));  // Start alone waits for the first pulse
        double f = add_pulses(c.events, 1000.0, 1, 120.0);
        c.events.push_back(check(0.0f, 0, true));  // the first pulse is tick 0; no interval yet
        f = add_pulses(c.events, f, 47, 120.0);
        c.events.push_back(check(120.0f, 47, true));
        out.push_back(c);
    }
    {
        Case c{"jitter of 1 ms", {{Event::Start}}};
        // With both ends of a 24-pulse span off by 48 frames, its 23665 frames err by 96, about
        // 0.5 BPM, which is inside the tolerance of 0.6.
        add_pulses(c.events, 1000.0, 96, 121.7, jitter_1ms);
        c.events.push_back(check(121.7f, 95, true, 0.6f));
        out.push_back(c);
    }
    {
        Case c{"tempo step 120 -> 140, followed within a beat", {{Event::Start}}};
        double f = add_pulses(c.events, 1000.0, 48, 120.0);
        f = add_pulses(c.events, f, 12, 140.0);
        // Twelve pulses at 140 add only 11 short intervals, as the first ends a 1000-frame one. A
        // mean over 24 is (13 * 1000 + 11 * 857.14) / 24 = 934.5 frames, or 128.4 BPM.
        c.events.push_back(check(128.4f, 59, true, 0.1f));  // halfway through the estimate's beat
        f = add_pulses(c.events, f, 12, 140.0);
        // One 1000-frame interval among 24 leaves a mean of 863.1 frames, or 139.0 BPM, hence the
        // wide tolerance.
        c.events.push_back(check(140.0f, 71, true, 1.0f));  // a beat on, only the first interval lags
        f = add_pulses(c.events, f, 1, 140.0);
        c.events.push_back(check(140.0f, 72, true));
        out.push_back(c);
    }
    {
        Case c{"a gap over 1 s starts the estimate afresh", {{Event::Start}}};
        double f = add_pulses(c.events, 1000.0, 48, 120.0);
        f = add_pulses(c.events, f + 1.5 * RATE, 2, 90.0);
        // The one interval since the gap is 1333 frames after rounding, or 90.02 BPM; nothing
        // older may count. The song still moves on: 50 pulses end on tick 49.
        c.events.push_back(check(90.0f, 49, true));
        out.push_back(c);
    }
    {
        Case c{"stopped pulses only tell the tempo", {}};
        add_pulses(c.events, 1000.0, 30, 100.0);
        c.events.push_back(check(100.0f, 0, false));
        out.push_back(c);
    }
    {
        Case c{"Song Position Pointer, then Continue", {}};
        double f = add_pulses(c.events, 1000.0, 24, 120.0);
        c.events.push_back({Event::Position, 0.0, 16});  // bar 2: 16 sixteenths = 96 ticks
        c.events.push_back({Event::Continue});
        // Continue alone neither runs nor shows the new position; the next pulse does both,
        // landing on tick 96 itself and not 97.
        c.events.push_back(check(120.0f, 0, false));
        f = add_pulses(c.events, f, 1, 120.0);
        c.events.push_back(check(120.0f, 96, true));
        f = add_pulses(c.events, f, 5, 120.0);
        c.events.push_back(check(120.0f, 101, true));
        out.push_back(c);
    }
    {
        Case c{"Stop, then Continue carries on with the next tick", {{Event::Start}}};
        double f = add_pulses(c.events, 1000.0, 10, 120.0);
        c.events.push_back({Event::Stop});
        f = add_pulses(c.events, f, 5, 120.0);
        c.events.push_back(check(120.0f, 9, false));
        c.events.push_back({Event::Continue});
        f = add_pulses(c.events, f, 1, 120.0);
        c.events.push_back(check(120.0f, 10, true));
        out.push_back(c);
    }
    {
        Case c{"lost pulses leave the song behind, never make it jump", {{Event::Start}}};
        double f = add_pulses(c.events, 1000.0, 30, 120.0);
        // This makes a 3000-frame gap, far below the second that restarts the estimate. Averaged
        // in with 23 normal intervals it would give 110.8 BPM.
        f += 2 * pulse_interval(120.0);  // two pulses never arrive
        f = add_pulses(c.events, f, 10, 120.0);
        c.events.push_back(check(120.0f, 39, true));  // 40 pulses received: 40 ticks, tempo unmoved
        out.push_back(c);
    }
    return out;
}

TEST(ExternalClockFollower, PulseSequencesGiveTempoAndSongPosition) {
    for (const Case& c : cases()) {
        ExternalClockFollower f(RATE);
        uint64_t previous_position = 0;
        int check_number = 0;
        for (const Event& e : c.events) {
            switch (e.kind) {
                case Event::Pulse: {
                    const PulseAction a = f.pulse(static_cast<uint64_t>(std::llround(e.frame)));
                    // Running, every pulse moves the song on by exactly one tick.
                    if (a == PulseAction::Tick) {
                        EXPECT_EQ(f.position_ticks(), previous_position + 1) << c.name;
                    }
                    // Updated on every pulse, not just on a Tick: after Continue resumes at 96,
                    // the next tick is compared with 96 and not with the old 0.
                    previous_position = f.position_ticks();
                    break;
                }
                case Event::Start:
                    f.start();
                    break;
                case Event::Continue:
                    f.continue_playing();
                    break;
                case Event::Stop:
                    f.stop();
                    break;
                case Event::Position:
                    f.song_position(e.sixteenths);
                    break;
                case Event::Check:
                    ++check_number;
                    EXPECT_NEAR(f.bpm(), e.bpm, e.bpm_tolerance) << c.name << ", check " << check_number;
                    EXPECT_EQ(f.position_ticks(), e.position) << c.name << ", check " << check_number;
                    EXPECT_EQ(f.running(), e.running) << c.name << ", check " << check_number;
                    break;
            }
        }
    }
}

TEST(ExternalClockFollower, TheTempoIsClampedAndShownInTheHeaderForm) {
    ExternalClockFollower fast(RATE);
    for (int i = 0; i < 30; ++i) fast.pulse(static_cast<uint64_t>(i) * 100);  // 1200 BPM
    EXPECT_EQ(fast.bpm(), MAX_FOLLOWED_BPM);
    char text[16];
    followed_tempo_text(121.66f, text);
    EXPECT_STREQ(text, "EXT 121.7");
    // Zero is what bpm() gives before the first interval, so it shows as dashes.
    followed_tempo_text(0.0f, text);
    EXPECT_STREQ(text, "EXT ---.-");
}

}  // namespace
}  // namespace kilnmoth
